#pragma once
// The encodings the program knows, the default encoding and line break.

namespace TE {
namespace Encoding {

class IEncoding
{
public:
    virtual ~IEncoding() = default;

};

} // namespace Encoding
} // namespace TE
