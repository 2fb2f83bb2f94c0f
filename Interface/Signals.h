#pragma once
// SDK events are Boost.Signals2 signals; names follow the system's own (sigFillMenu, ...).

#include <boost/signals2/signal.hpp>

namespace TE {
namespace SDK {

template<typename Signature>
using Signal = boost::signals2::signal<Signature>;

// Combiner for "stop if any handler says so" events: the result is the first non-zero
// answer, or 0 when every handler answered 0 (or none is connected).
struct FirstNonZero
{
    using result_type = int;
    template<typename It>
    int operator()(It first, It last) const
    {
        for (; first != last; ++first) {
            const int answer = *first;
            if (answer != 0)
                return answer;
        }
        return 0;
    }
};

} // namespace SDK
} // namespace TE
