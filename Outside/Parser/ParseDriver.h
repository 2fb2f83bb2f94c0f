#pragma once
// The document parser: drives a host states system and the languages embedded in it
// over a text, line by line, and keeps for every line the regions closed on it and, for
// a line start every so many characters, the state the lexing is in there, so an edit
// re-lexes only from the nearest such line start before it until the lexing is back
// in step with what it was.

#include "Lib/GRBase/GRBase.h"
#include "Outside/Parser/Chunks.h"
#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/ParseTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace TE {
namespace SyntaxParser {

// A stretch of text in one language.
struct SLanguageArea
{
    std::wstring language;
    CTextPoint start;
    CTextPoint end;
};

class CParseDriver;

// The document's "IReader": the text the driver holds, read again after each change.
// Over a driver it reads the lines where the driver keeps them: a range costs what it
// holds, not the text. A text with carriage returns (which the reader drops, a lone
// one ending its line) is read through a copy, dropped at the next change.
class CDocReader final : public IReader
{
public:
    // The driver to read, after whatever has to happen before the first read after a
    // change (null for none to read).
    using Store = std::function<const CParseDriver *()>;

    explicit CDocReader(std::function<std::wstring()> source);
    explicit CDocReader(Store store);

    // The next read takes the text from the source again; the copy read so far goes.
    void Invalidate();
    // Reads the source's text from the next read on (null for none).
    void SetSource(std::function<std::wstring()> source);
    // Reads the driver the store gives from the next read on.
    void SetStore(Store store);

    void InitComponent(IGRDocument *) override {}
    std::wstring GetComponentName() override { return L"IReader"; }
    void Reset() override;
    bool Next() override;
    bool Prev() override;
    wchar_t GetChar() const override;
    Base::CTextPoint GetPos() const override;
    void SetPos(const Base::CTextPoint &pos) override;
    std::wstring GetWholeText() const override;
    std::wstring GetText(const Base::CTextPoint &start, const Base::CTextPoint &end) const override;
    int GetLinesCount() const override;
    int GetLineLength(int line) const override;
    void SetText(const std::wstring &text) override;
    std::wstring GetFirstTextLine() const override;
    // Owned by shared pointers: nothing to delete here.
    void Release() override {}
    Base::CTextPoint GetEndPos() const override;

    // Whether the text is read through a whole copy of it (for the tests).
    bool HoldsCopy() const { return m_eMode == Copy; }

private:
    enum EMode { Stale, Copy, Direct };
    // Takes the text afresh when a change came since the last read: the driver to read
    // in place, or null when the copy holds the text.
    const CParseDriver *Live() const;
    CSimpleReader &Current() const;
    // The length of a line of the driver, its line feed included.
    int LineLength(const CParseDriver &driver, int line) const;
    wchar_t CharAt(const CParseDriver &driver, int x, int y) const;

    std::function<std::wstring()> m_source;
    Store m_store;
    mutable CSimpleReader m_reader;
    mutable EMode m_eMode = Stale;
    mutable const CParseDriver *m_pDriver = nullptr;
    mutable uint64_t m_nRevision = 0;
    // The position as the walking reader keeps it, when reading in place.
    mutable int m_x = -1;
    mutable int m_y = 0;
};

class CParseDriver : public IParser
{
public:
    CParseDriver();
    ~CParseDriver() override;
    CParseDriver(const CParseDriver &) = delete;
    CParseDriver &operator=(const CParseDriver &) = delete;

    // The first system is the host; every later one is embedded in it (asked in every
    // state of the other languages, in the order installed). The driver owns them.
    void SetStatesSystem(CStatesSystemBase *system) override;
    CRegionMaker *GetRegionMaker() override { return &m_maker; }
    void AddRegionHandler(IStateRegionHandler *handler) override;
    void RemoveRegionHandler(IStateRegionHandler *handler) override;
    size_t GetRegionHandlerCount() const { return m_aHandlers.size(); }
    const std::vector<IStateRegionHandler *> &GetRegionHandlers() const { return m_aHandlers; }
    // The reader the handlers get with every pass (Begin); without one set, a reader
    // over the driver's own text.
    void SetReader(const boost::shared_ptr<IReader> &reader);
    boost::shared_ptr<IReader> GetReader() const { return m_pReader; }

    // A whole-document pass over the text.
    void SetText(const std::wstring &text);
    void SetText(const IReader &reader);
    // Re-lexes everything (a pass of kind "whole document").
    void Reparse();
    // Replaces first..second (positions of the current text) by text and re-lexes from
    // the line of first until the lexing is back in step.
    void Replace(const CTextPoint &first, const CTextPoint &second, const std::wstring &text);

    // The same edits without the handlers' pass: typing collects them and one pass
    // follows (RunPass). The lines they re-lexed add up until that pass.
    void LoadText(const std::wstring &text);
    // Gives the change of this one edit: an insertion or a deletion, a whole-document
    // change for a replacement.
    SDocChange
    ReplaceText(const CTextPoint &first, const CTextPoint &second, const std::wstring &text);
    // The change for a pass over the edits made since the last pass: the edit's own
    // when exactly one insertion or deletion was made, else a whole-document change.
    const SDocChange &GetPassChange() const { return m_passChange; }
    // Runs the handlers' pass for the change. Unless the change is a whole-document
    // one, colourisers get only the regions of the lines re-lexed since the last pass
    // (one registered since then, which painted nothing yet, all of them); the other
    // handlers that take part get the whole document's, a handler out of it none.
    void RunPass(const SDocChange &change);
    // The pass for the edits made since the last pass (GetPassChange); colourisers get
    // the regions of the re-lexed lines only, whatever its kind, the others as above.
    void RunEditsPass();
    // What the colourisers repainted in the last pass: everything (whole), or only the
    // lines first..last (none when first is -1). The text outside kept its colours,
    // which moved with it.
    struct SColouredLines
    {
        bool whole = true;
        int first = -1;
        int last = -1;
    };
    const SColouredLines &GetLastColoured() const { return m_lastColoured; }
    // A pass that hands colourisers the regions of the lines first..last only, so a
    // large text is painted a slice at a time. False (and nothing done) when another
    // kind of handler is registered: that one needs a whole-document pass.
    bool RunColourPass(int firstLine, int lastLine);
    void ForgetChangedLines()
    {
        m_nChangedFirst = -1;
        m_nChangedLast = -1;
    }
    // Lines re-lexed since the last pass; false when none.
    bool GetChangedLines(int &first, int &last) const;
    // The host first, then the embedded languages.
    std::vector<CStatesSystemBase *> GetSystems() const;

    // The whole text as the editor gives it, a character a wchar_t.
    std::wstring GetText() const;
    // The same as stored, a UTF-16 unit a wchar_t: its offsets follow the columns.
    std::wstring GetUnits() const;
    int GetLinesCount() const { return int(m_aLines.size()); }
    // Without its line feed; -1 for no line.
    int GetLineLength(int line) const
    {
        return line < 0 || size_t(line) >= m_aLines.size() ? -1
                                                           : int(LengthOf(*m_aLines[size_t(line)]));
    }
    // Every region, in the order the lexing closed them.
    std::vector<SRegion> GetRegions() const;
    std::vector<SRegion> GetLineRegions(int line) const;
    // Whether languages may read the common tokens of a state themselves (the default),
    // or every token goes through the tokenizer and the states: the same regions and
    // states either way.
    void SetDirectLexing(bool direct) { m_bDirectLexing = direct; }
    // What the lexing kept at the line starts and within long lines, and the state it
    // ended in, as text: two lexings of one text by this driver compare equal.
    std::wstring DescribeLexing() const;
    // Regions in document order (by start; those starting together in the order they
    // closed) whose kind the filter takes; it is asked once a kind and context. Empty
    // regions are left out when dropEmpty.
    std::vector<SRegion> GetOrderedRegions(const std::function<bool(const ISynRegion *)> &take,
                                           bool dropEmpty) const;
    // The same of the regions starting on the lines first..last-1 only: a stretch of
    // GetOrderedRegions as it is, walked in the time those lines take.
    std::vector<SRegion> GetOrderedRegions(const std::function<bool(const ISynRegion *)> &take,
                                           bool dropEmpty,
                                           size_t first,
                                           size_t last) const;
    // The same handed to fn one by one.
    void ForEachOrderedRegion(const std::function<bool(const ISynRegion *)> &take,
                              const std::function<void(const SRegion &)> &fn,
                              bool dropEmpty) const;
    // The same with fn called in line, for readers that go through many regions.
    template<typename TakeKind, typename Fn>
    void VisitOrderedRegions(const TakeKind &take, Fn &&fn, bool dropEmpty) const;
    // A long text is walked in stretches of lines side by side: how many there are.
    size_t GetOrderStretches() const;
    // fn(stretch, region) for the regions of each of so many stretches, in document
    // order within a stretch; stretch after stretch they follow the text. fn runs on
    // several threads at once (one a stretch); take is asked on this one, before.
    template<typename TakeKind, typename Fn>
    void VisitOrderedRegionsInStretches(size_t stretches,
                                        const TakeKind &take,
                                        Fn &&fn,
                                        bool dropEmpty) const;
    // The text from..to (positions of the current text), line feeds included, as stored:
    // a UTF-16 unit a wchar_t, so that its length is the columns it spans (a character
    // beyond U+FFFF is two, as in the editor). Texts taken in hold a character a wchar_t.
    std::wstring GetText(const CTextPoint &from, const CTextPoint &to) const
    {
        std::wstring text;
        AppendText(from, to, text);
        return text;
    }
    // The same after what text holds.
    void AppendText(const CTextPoint &from, const CTextPoint &to, std::wstring &text) const;
    // Whether the text from..to holds c (a line feed included), read in place.
    bool Holds(const CTextPoint &from, const CTextPoint &to, wchar_t c) const;
    // The character at the position: "\n" just after the last of a line that has a line
    // feed, 0 anywhere else outside the text.
    wchar_t GetCharAt(const CTextPoint &pos) const
    {
        if (pos.y < 0 || size_t(pos.y) >= m_aLines.size() || pos.x < 0)
            return 0;
        const SLine &line = *m_aLines[size_t(pos.y)];
        if (uint32_t(pos.x) >= LengthOf(line))
            return uint32_t(pos.x) == LengthOf(line) && line.hasLineEnd ? L'\n' : 0;
        if (m_bTextGiven)
            TakeTextBack();
        if (line.wide)
            return reinterpret_cast<const wchar_t *>(m_pChars.get() + line.offset)[pos.x];
        return wchar_t(m_pChars[line.offset + size_t(pos.x)]);
    }
    // Where the text can be taken again while it is what the driver holds: the owner's
    // text, which it tells of every change to before it makes it (null for none: the
    // driver keeps its text). Setting it takes back a text given away first.
    void SetTextSource(std::function<std::wstring()> source);
    // Lets the text go, keeping lines, regions and checkpoints, when current (the
    // source's text now) is the text held and nothing took the text back since the last
    // call; the next read or edit takes it from the source again. False while it is
    // kept.
    bool GiveBackText(const std::wstring &current);
    // Whether the driver holds its text now.
    bool HoldsText() const { return !m_bTextGiven; }
    // Whether GiveBackText may let the text go: there is a source, and the text is small
    // enough to be read again from it at an edit without a pause one would notice.
    bool CanGiveBackText() const
    {
        return !m_bTextGiven && m_textSource && m_nLiveChars <= kMostGivenBack;
    }
    static constexpr size_t kMostGivenBack = size_t(16) << 20;
    // Takes the text from the source again when it was given back: a text that does not
    // fit the lines kept (the owner changed it untold) is lexed afresh.
    void TakeTextBack() const
    {
        if (m_bTextGiven)
            RetakeText();
    }
    // Called each time the text is taken back.
    void SetOnTextTaken(std::function<void()> taken) { m_onTextTaken = std::move(taken); }
    // Counts the changes of the text, its regions and its languages.
    uint64_t GetRevision() const { return m_nRevision; }
    // What a walk in document order needs is made once a revision and kept for the
    // walks after; made is called each time it is (on the thread that walks).
    void SetOnWalkIndexMade(std::function<void()> made) { m_onWalkIndexMade = std::move(made); }
    // Lets it go, and the language areas with it, when no walk and no question of the
    // areas asked for it since the last call; false while it is kept.
    bool ReleaseUnusedWalkIndex();
    // Language stretches in document order; neighbouring regions of one language make
    // one area. Kept until the text or its regions change.
    std::vector<SLanguageArea> GetAreas() const;
    // Those of them that hold some of from..to, and whether an area of another language
    // than that one is anywhere in the text; read where the areas are kept.
    std::vector<SLanguageArea> GetAreasOver(const CTextPoint &from,
                                            const CTextPoint &to,
                                            const std::wstring &language,
                                            bool &others) const;
    // The language of the region holding the position; at the end of the text the one
    // the text goes on in there (that of the text before it, the host's after a language
    // that ended there); the host's when none is known.
    std::wstring GetLanguageAt(const CTextPoint &pos) const;
    // The languages of the systems, host first.
    std::vector<std::wstring> GetLanguages() const;

    // Lines lexed by the last pass.
    int GetRelexedLines() const { return m_nRelexed; }
    // Characters (line feeds not counted) lexed by the last pass: in a long line only
    // a stretch around the edit.
    size_t GetRelexedChars() const { return m_nRelexedChars; }
    // The line-start snapshots of the languages held: line starts that carry the same
    // share one.
    size_t GetLanguageSetCount() const { return m_aLangSets.size(); }
    // Tokens no state took, over the driver's life.
    int GetStatesErrors() const { return m_nStatesErrors; }

private:
    class CSink;
    // The languages' snapshots, one per system; the driver owns them. Equal sets are
    // one object: line starts that carry the same share it.
    struct SLangSet
    {
        std::vector<SLangSnapshot> snapshots;
        size_t hash = 0;
        // Still referred to (while the unused ones are dropped).
        mutable bool kept = false;
    };
    static size_t HashOf(const std::vector<SLangSnapshot> &snapshots);
    // A closed region as the driver keeps it: the kind and context by their number in
    // m_aStyles (0 for no kind), on one line with the line it is kept with (nearly every
    // region: a token), as its start column and length. Any other region (one that
    // spans lines or starts or ends on another line, a long one, or one whose style has
    // no room) is kept whole in m_aWideRegions (style kWide, startX its index there),
    // positions counted from the line it is kept with.
    static constexpr uint16_t kWide = 0xFFFF;
    // One word: a record put together field by field and read back whole would stall
    // the store of every region.
    struct SKeptRegion
    {
        // The start column, the length from bit 32, the style from bit 48.
        uint64_t bits;

        static SKeptRegion Make(uint32_t startX, uint16_t length, uint16_t style)
        {
            return {uint64_t(startX) | uint64_t(length) << 32 | uint64_t(style) << 48};
        }
        uint32_t StartX() const { return uint32_t(bits); }
        uint16_t Length() const { return uint16_t(bits >> 32); }
        uint16_t Style() const { return uint16_t(bits >> 48); }
        bool operator==(const SKeptRegion &o) const { return bits == o.bits; }
    };
    // A document has about one region in every few characters.
    static_assert(sizeof(SKeptRegion) == 8, "a region's record grew");
    struct SWideRegion
    {
        CTextPoint start;
        CTextPoint end;
        uint32_t style = 0;

        bool operator==(const SWideRegion &o) const
        {
            return start == o.start && end == o.end && style == o.style;
        }
    };
    SKeptRegion KeepAt(const CTextPoint &start, const CTextPoint &end, uint32_t style)
    {
        if (start.y == 0 && end.y == 0 && start.x >= 0 && end.x >= start.x
            && end.x - start.x <= int(UINT16_MAX) && style < kWide)
            return SKeptRegion::Make(uint32_t(start.x), uint16_t(end.x - start.x), uint16_t(style));
        m_aWideRegions.push_back({start, end, style});
        return SKeptRegion::Make(uint32_t(m_aWideRegions.size() - 1), 0, kWide);
    }
    SKeptRegion Keep(const SRegion &region, int line)
    {
        const uint32_t style = StyleNumber(region.m_pKind, region.m_nContext);
        // Mostly a region within the line: its record made here, the others kept whole.
        const int startX = region.m_ptStart.x;
        const unsigned length = unsigned(region.m_ptEnd.x) - unsigned(startX);
        if (region.m_ptStart.y == line && region.m_ptEnd.y == line && startX >= 0
            && region.m_ptEnd.x >= startX && length <= UINT16_MAX && style < kWide)
            return SKeptRegion::Make(uint32_t(startX), uint16_t(length), uint16_t(style));
        return KeepAt(CTextPoint(startX, region.m_ptStart.y - line),
                      CTextPoint(region.m_ptEnd.x, region.m_ptEnd.y - line),
                      style);
    }
    // The kept region's positions (counted from its line) and style.
    SWideRegion Unpack(const SKeptRegion &kept) const
    {
        if (kept.Style() == kWide)
            return m_aWideRegions[kept.StartX()];
        return {CTextPoint(int(kept.StartX()), 0),
                CTextPoint(int(kept.StartX() + kept.Length()), 0),
                kept.Style()};
    }
    // Whether two kept regions are the same region (wide ones by what they hold).
    bool SameRegion(const SKeptRegion &a, const SKeptRegion &b) const
    {
        if (a.Style() == kWide && b.Style() == kWide)
            return m_aWideRegions[a.StartX()] == m_aWideRegions[b.StartX()];
        return a == b;
    }
    SRegion Expand(const SKeptRegion &kept, int line) const
    {
        const SWideRegion region = Unpack(kept);
        const auto &style = m_aStyles[region.style];
        return SRegion(CTextPoint(region.start.x, region.start.y + line),
                       CTextPoint(region.end.x, region.end.y + line),
                       style.first,
                       style.second);
    }
    uint32_t StyleNumber(ISynRegion *kind, int context)
    {
        // Inline: asked for every region, mostly answered from its slot (the kinds of
        // neighbouring regions differ).
        const size_t at = (uint64_t(reinterpret_cast<uintptr_t>(kind)) * 0x9E3779B97F4A7C15u) >> 56;
        SKindSlot &slot = m_pKindSlots[at];
        if (slot.kind == kind && slot.context == context && slot.number)
            return slot.number;
        if (!kind && !context)
            return 0;
        // Two kinds of one slot take turns in the slot and its neighbour: the regions of
        // a text go back and forth between a few kinds.
        SKindSlot &other = m_pKindSlots[at ^ 1];
        if (other.kind == kind && other.context == context && other.number)
            return other.number;
        other = slot;
        slot.kind = kind;
        slot.context = context;
        slot.number = NewStyleNumber(kind, context);
        return slot.number;
    }
    uint32_t NewStyleNumber(ISynRegion *kind, int context);
    struct SKindSlot
    {
        ISynRegion *kind = nullptr;
        int context = 0;
        uint32_t number = 0;
    };
    static constexpr size_t kKindSlots = 256;
    // Made when the lexing starts, let go once a whole text is lexed (MakeLexCaches,
    // DropLexCaches): a document mostly lexed once would keep them for nothing.
    std::unique_ptr<SKindSlot[]> m_pKindSlots;
    // The kinds and contexts regions were kept with, by number; the first is none. A
    // document's languages have a few dozen.
    std::vector<std::pair<ISynRegion *, int>> m_aStyles{{nullptr, 0}};
    std::vector<SWideRegion> m_aWideRegions;
    // How many were live when last rebuilt.
    size_t m_nWideKept = 0;
    // Drops the wide regions no line refers to any more.
    void CompactWideRegions();
    // A region open at a line start: it has no kind yet and context 0.
    struct SSpan
    {
        CTextPoint start;
        CTextPoint end;
    };
    // Positions at a line start and in a line's regions count lines from that line, so
    // an edit leaves the lines after it as they are (but regions reaching back into it).
    struct SCheckpoint
    {
        CState *state = nullptr;
        // Shared by neighbouring lines where the languages carry the same.
        const SLangSet *languages = nullptr;
        int context = 0;
        bool hasRegion = false;
        bool hasTempRegion = false;
        SSpan region;
        SSpan tempRegion;

        bool operator==(const SCheckpoint &o) const;
    };
    static constexpr uint32_t kNoCheckpoint = ~uint32_t(0);
    struct SLine
    {
        // The text, in the driver's character store (which holds less than 4 GiB: see
        // kMaxUnits).
        uint32_t offset = 0;
        // The regions closed on the line, in the driver's region store (a line has
        // fewer than it has characters).
        uint32_t regionsAt = 0;
        // The state the lexing starts the line in, in m_aCheckpoints; only some lines
        // keep one (kNoCheckpoint for the others).
        uint32_t checkpoint = kNoCheckpoint;
        uint32_t hasLineEnd : 1;
        // Stored as characters; else as bytes (every character at most 0xFF).
        uint32_t wide : 1;
        // While the regions are packed: the line's are kept as records (one of them
        // does not fit a word), not as words.
        uint32_t fullRegions : 1;
        // While the regions are packed: the line's are kept as bytes (m_pRegionBytes),
        // not as words.
        uint32_t byteRegions : 1;
        // The length and the count of regions where they fit (LengthOf, RegionCountOf);
        // kLongLine / kManyRegions for a line that keeps them in m_bigLines.
        uint32_t shortLength : 20;
        uint32_t fewRegions : 8;

        SLine()
            : hasLineEnd(0)
            , wide(0)
            , fullRegions(0)
            , byteRegions(0)
            , shortLength(0)
            , fewRegions(0)
        {}
    };
    // A text has about as many of them as it has lines: they are kept small.
    static_assert(sizeof(SLine) == 16, "a line's record grew");
    static constexpr uint32_t kLongLength = (1u << 20) - 1;
    static constexpr uint32_t kManyRegions = (1u << 8) - 1;
    // The few lines too long or with too many regions for their record.
    struct SBigLine
    {
        uint32_t length = 0;
        uint32_t regions = 0;
    };
    std::unordered_map<const SLine *, SBigLine> m_bigLines;
    uint32_t LengthOf(const SLine &line) const
    {
        return line.shortLength != kLongLength ? line.shortLength
                                               : m_bigLines.find(&line)->second.length;
    }
    uint32_t RegionCountOf(const SLine &line) const
    {
        return line.fewRegions != kManyRegions ? line.fewRegions
                                               : m_bigLines.find(&line)->second.regions;
    }
    void SetLength(SLine &line, size_t length)
    {
        if (length >= kLongLength) {
            m_bigLines[&line].length = uint32_t(length);
            line.shortLength = kLongLength;
            return;
        }
        const bool wasLong = line.shortLength == kLongLength;
        line.shortLength = uint32_t(length);
        if (wasLong && line.fewRegions != kManyRegions)
            m_bigLines.erase(&line);
    }
    void SetRegionCount(SLine &line, size_t count)
    {
        if (count >= kManyRegions) {
            m_bigLines[&line].regions = uint32_t(count);
            line.fewRegions = kManyRegions;
            return;
        }
        const bool wasMany = line.fewRegions == kManyRegions;
        line.fewRegions = uint32_t(count);
        if (wasMany && line.shortLength != kLongLength)
            m_bigLines.erase(&line);
    }
    // The most UTF-16 units a text may have: the store's offsets are 32 bits, and a
    // unit takes at most four bytes of it (with room for edits). A larger text is
    // refused before anything changes.
    static constexpr size_t kMaxUnits = size_t(0xE0000000u) / sizeof(wchar_t);
    // Lines come from blocks the driver owns: a text has as many lines as it has
    // line feeds, too many for one allocation each. A block's lines are made as they
    // are handed out, and never destroyed (there is nothing to).
    using LinePtr = SLine *;
    struct SLineSlot
    {
        alignas(SLine) unsigned char bytes[sizeof(SLine)];
    };
    // wanted: about how many more lines are due soon, the size of a new block (asked
    // only when one is made).
    template<typename Wanted> LinePtr NewLine(Wanted wanted)
    {
        // Inline: the text's lines are mostly made one after another in a block.
        if (m_aFreeLines.empty() && m_nSlotsLeft > 0) {
            --m_nSlotsLeft;
            return new (m_pNextSlot++) SLine();
        }
        return TakeLine(wanted());
    }
    // A freed line, or one from a new block.
    LinePtr TakeLine(size_t wanted);
    void FreeLine(LinePtr line);
    void FreeLines(std::vector<LinePtr> &lines);

    // The line's checkpoint, made (as the text's start) when it has none.
    SCheckpoint &CheckpointOf(SLine &line);
    void DropCheckpoint(SLine &line);
    bool HasCheckpoint(int line) const
    {
        return m_aLines[size_t(line)]->checkpoint != kNoCheckpoint;
    }
    const SCheckpoint &StartOf(int line) const
    {
        return m_aCheckpoints[m_aLines[size_t(line)]->checkpoint];
    }
    // The characters a line start keeps a checkpoint after at least, since the one
    // kept before: an edit re-lexes from the nearest one before it and stops at a later
    // one that is in step.
    size_t CheckpointSpacing() const { return m_bAllLang ? 128 : 0; }
    // The state of the lexing at the start of line.
    void Save(CState *current, int line, SCheckpoint &checkpoint);
    CState *Restore(const SCheckpoint &checkpoint, int line);
    // The same where before (null for none) is the region that closed last before it.
    CState *Restore(const SCheckpoint &checkpoint, int line, const SRegion *before);
    // Whether every system that keeps more than the driver saves (a language written on
    // the library: rules it replaced, states it re-linked) is at rest there, so that
    // the checkpoint holds all that matters: the host in its start state, an embedded
    // language not running.
    bool AtRest(const SCheckpoint &checkpoint) const;
    // The nearest line at or before line whose start is at rest.
    int RestLine(int line) const;
    // The region that ends just before the start of line, the last one closed before it.
    bool LastRegionBefore(int line, SRegion &region) const;
    // Every system's Reset before lexing restarts in state.
    void ResetSystems(CState *state, const SRegion *range);
    // Where the lexing goes on after a token no rule of failed took: in the language
    // that embedded failed's language, in the state it was entered from; in the host's
    // start state for the host's own states.
    CState *ResumeAfterError(CState *failed) const;
    // The line state of a system that is no built-in language.
    SLangSnapshot SaveOther(size_t system) const;
    // Whether SaveOther would give saved.
    bool OtherMatches(size_t system, const SLangSnapshot &saved) const;
    CState *Step(CState *current, const CToken &token);
    struct SFlagEntry;
    // Lets the language of the state read on in it without tokens, its regions
    // collected as the tokens' would be.
    void LexDirect(const SFlagEntry &seen);
    // The regions of one direct lexing, on the stack.
    static constexpr size_t kDirectRoom = 128;
    // A point within a long line where the lexing can go on: after a token, with what
    // the languages keep within the line.
    struct SInLinePoint
    {
        // Where the blanks before the next token start.
        uint32_t x = 0;
        // The regions the line closed before it.
        uint32_t regions = 0;
        // The furthest column the lexing had looked at by then: an edit after it (and
        // a margin for what states read of the line themselves) leaves the lexing up
        // to the point as it was.
        uint32_t reach = 0;
        SCheckpoint state;
        std::wstring local;
    };
    // Lines at least this long keep such points, one every so many characters at
    // least: an edit in one re-lexes from the last point its text did not reach, to a
    // later point where the lexing is back in step with what it was, and no further.
    static constexpr size_t kInLineFrom = 16384;
    static constexpr size_t kInLineSpacing = 2048;
    static constexpr size_t kInLineReachMargin = 256;
    // The regions an edit's line collects apart at most while it may come back in step
    // (as many as the scratch keeps): beyond, the rest of the line is lexed whole.
    static constexpr size_t kInLineScratch = 4096;
    std::unordered_map<const SLine *, std::vector<SInLinePoint>> m_inLinePoints;
    // The points of the line being lexed; while an edit's line is lexed again, those
    // it had.
    std::vector<SInLinePoint> m_aNewPoints;
    std::vector<SInLinePoint> m_aOldPoints;
    // Every language can tell what it keeps within a line.
    bool SavesInLine() const;
    // The state after the token just read as a point at column x with so many regions
    // closed on the line before it; false where a language cannot stop there.
    bool SaveInLine(CState *current, int line, uint32_t x, uint32_t regions, SInLinePoint &point);
    CState *RestoreInLine(const SInLinePoint &point, int line);
    // An edit from a line that keeps its points: the lexing starts at the point
    // m_aOldPoints[restart] and compares, on the edit's last new line, with the later
    // ones (positions already of the new text) from column after on. The text from
    // column from of line fromY to column to of the last old line was replaced; what
    // followed moved by delta columns (and lines lines down).
    struct SInLineEdit
    {
        size_t restart = 0;
        uint32_t from = 0;
        uint32_t to = 0;
        int delta = 0;
        uint32_t after = 0;
        // The line breaks it added (less those it took out): the later points belong
        // to the last new line, lastLine.
        int lines = 0;
        int lastLine = 0;
        // The line the replaced text began on, counted from the one it ended on.
        int fromY = 0;
        // Within one line, which stays.
        bool inPlace = true;
    };
    // The position of the text before an in-line edit in the line's own count, as in
    // the text after it (kGone inside the replaced columns).
    static CTextPoint Shifted(const CTextPoint &p, const SInLineEdit &edit);
    SKeptRegion Shifted(const SKeptRegion &kept, const SInLineEdit &edit);
    // Makes ready an edit of first..second whose inserted text ends at newEnd: the
    // restart on the first line and the old points (the last line's after the edit)
    // in m_aOldPoints, moved for the new text; false when the first line keeps no
    // point the edit leaves as it was.
    bool PrepareInLineEdit(const CTextPoint &first,
                           const CTextPoint &second,
                           const CTextPoint &newEnd,
                           SInLineEdit &edit);
    // The regions of the lines an edit replaces: those before the restart for the first
    // new line, and the old last line's for the last new one.
    std::vector<SKeptRegion> m_aOldPrefix;
    std::vector<SKeptRegion> m_aOldRegions;
    // Replaces the line's regions from..to by fresh.
    void SpliceRegions(SLine &line, size_t from, size_t to, const std::vector<SKeptRegion> &fresh);
    // Lexes lines from first on; stops after a line at or past stopFrom whose end state
    // equals the stored checkpoint of the next line. The lines before keepBefore keep
    // their regions. With edit, the line first is lexed from a point within it.
    void Lex(int first, int stopFrom, int keepBefore = 0, const SInLineEdit *edit = nullptr);
    // The last line lexed by Lex whose regions changed.
    int m_nLastDiffering = 0;
    // Gives back what a long line made the lexing's own buffers take.
    void ReleaseScratch();
    void RunHandlers(const SDocChange &change);
    void MarkChanged(int first, int last);
    std::vector<SRegion> RegionsOfLines(int firstLine, int lastLine) const;
    // The kept region's start, counted from the text start.
    CTextPoint StartOf(const SKeptRegion &kept, int line) const
    {
        if (kept.Style() != kWide)
            return CTextPoint(int(kept.StartX()), line);
        const SWideRegion &wide = m_aWideRegions[kept.StartX()];
        return CTextPoint(wide.start.x, wide.start.y + line);
    }
    uint64_t m_nRevision = 0;
    // What the walk in document order needs beside the lines, made once a revision:
    // the regions that start on another line than they are kept with (and those the
    // end of the text closed), sorted by start and then by the order they closed in,
    // and the lines whose own regions are not in the order they start.
    struct SLate
    {
        CTextPoint start;
        uint64_t order;
        SKeptRegion kept;
        int line;
    };
    struct SOrder
    {
        uint64_t revision = ~uint64_t(0);
        std::vector<SLate> late;
        std::vector<uint32_t> unsorted;
        // The languages regions are in: a style's kind's, where a style-sheet kind no
        // language is named for follows the language around it (neutral, as are the
        // styles without a kind).
        std::vector<std::wstring> names;
        struct SStyle
        {
            // In names; -1 for none.
            int language = -1;
            bool neutral = true;
        };
        std::vector<SStyle> classes;
        // The host's language in names; -1 for none.
        int host = -1;
        // Per line, the languages of its own regions (LanguageBit): two bytes a line,
        // kept while walks ask for it.
        std::vector<uint16_t> languages;
        // A bit per language, the last for the neutral styles; languages past the
        // bits share the one before it (a document has a few).
        static constexpr int kNeutralBit = 15;
        static uint64_t LanguageBit(int language)
        {
            return uint64_t(1) << (language < 0 ? kNeutralBit
                                                : std::min(language, kNeutralBit - 1));
        }
        // Per style, its language's bit.
        std::vector<uint64_t> styleBits;
        uint64_t StyleBit(uint32_t style) const { return styleBits[style]; }
    };
    mutable SOrder m_order;
    mutable uint64_t m_nOrderAsks = 0;
    uint64_t m_nOrderAsksSeen = 0;
    std::function<void()> m_onWalkIndexMade;
    // The fewest lines a thread takes when the index is made or a walk goes in stretches.
    static constexpr size_t kLinesAStretch = 16384;
    const SOrder &Order() const;
    // Calls fn(kept region, the line it is kept with) for the regions whose style
    // take(style) is true, in document order as GetOrderedRegions gives them.
    // Lines that nothing late comes before and that skip(line) answers true for are
    // passed over.
    template<typename Take, typename Fn, typename Skip>
    void WalkInOrder(const Take &take, Fn &&fn, const Skip &skip) const
    {
        WalkStretch(Order(), take, fn, skip, 0, m_aLines.size(), true);
    }
    // The same over the lines first..last-1 and the late regions that start on them
    // (and, for the last stretch, after them).
    template<typename Take, typename Fn, typename Skip>
    void WalkStretch(const SOrder &order,
                     const Take &take,
                     Fn &&fn,
                     const Skip &skip,
                     size_t first,
                     size_t last,
                     bool toTheEnd) const;
    // Calls piece(line, a, b, lineFeed) for the columns a..b of each line of the text
    // from..to (lineFeed when the line's feed belongs to it) until it answers false;
    // false when it did.
    template<typename Piece>
    bool ForEachPiece(const CTextPoint &from, const CTextPoint &to, Piece &&piece) const;
    // Where the last of the line's own regions with a kind and a length ends ((-1, -1)
    // for none).
    CTextPoint OwnRegionsEnd(size_t line) const;
    // The areas as last made, and the revision they belong to.
    mutable std::vector<SLanguageArea> m_aAreas;
    mutable uint64_t m_nAreasRevision = ~uint64_t(0);
    void MakeAreas() const;
    void RunPass(const SDocChange &change, bool wholeText);
    // Calls the handlers through a pass. Colourisers that take part get the regions
    // partial gives; every other handler that takes part gets the whole document's,
    // made only when one does. A colouriser registered since the last pass has painted
    // nothing yet: it gets the whole document's too unless freshPartial. Without
    // partial, all get the whole document's.
    void Deliver(const SDocChange &change,
                 const std::function<std::vector<SRegion>()> &partial,
                 bool freshPartial = false);
    // A pass under way: the handlers it began with, less those removed since. Passes
    // nest when a handler has the document parsed again from one of its calls.
    struct SPassHandler
    {
        IStateRegionHandler *handler = nullptr;
        // Taken as the pass begins, while every handler is whole: for the trace.
        std::wstring name;
        // Answered true to Begin.
        bool taking = false;
        // Threw or was removed: no further call in this pass.
        bool out = false;
    };
    struct SPass
    {
        std::vector<SPassHandler> handlers;
    };
    std::vector<SPass *> m_aPasses;
    // Calls the handler's step unless it is out of the pass; one that throws is named in
    // the trace and is out of the pass from then on.
    template<typename Call> static void Guarded(SPassHandler &entry, const char *step, Call &&call);
    // With supplementary, sets it when a line holds a character beyond U+FFFF (the
    // lines then hold it as one unit: the text must be split as units).
    // feeds: the line feeds the text is known to hold (they take no room in the store).
    std::vector<LinePtr>
    Split(const std::wstring &text, bool *supplementary = nullptr, size_t feeds = 0);
    // Drops the lines, their text and regions and takes the text's lines instead.
    void TakeText(const std::wstring &text);
    // With every line freed: gives back the blocks, stores and caches a larger text
    // left behind.
    void GiveBackRoom();
    size_t BytesOf(const SLine &line) const
    {
        return LengthOf(line) * (line.wide ? sizeof(wchar_t) : 1);
    }
    // The line's text for the tokenizer: in place for a line of characters, widened
    // into the driver's buffer for a line of bytes.
    const wchar_t *LexTextOf(const SLine &line);
    void AppendText(const SLine &line, std::wstring &text) const;
    // Makes the store hold size bytes at least, keeping every line where it is.
    void GrowStore(size_t size);
    static const std::wstring &LineEndOf(const SLine &line);
    // Makes room for extra more bytes in the store, dropping the text of replaced lines
    // when it has to grow.
    void MakeRoom(size_t extra);
    // The line's records, while the regions are not packed (every edit and lexing).
    SKeptRegion *RegionsOf(const SLine &line) { return m_aRegionStore.data() + line.regionsAt; }
    const SKeptRegion *RegionsOf(const SLine &line) const
    {
        return m_aRegionStore.data() + line.regionsAt;
    }
    // Most documents are read and never edited: after a whole text the regions of a
    // line are kept a word each where all of them fit one (the style in the top byte,
    // the length in the next 10 bits, the start column in the low 14; a wide region
    // as kPackedWide and its index), the lines where one does not as records. The first
    // edit (or lexing) makes the record store again, with room for what it adds.
    static constexpr uint32_t kPackedWide = 0xFF;
    static constexpr uint32_t kPackedColumns = 1u << 14;
    static constexpr uint32_t kPackedLength = 1u << 10;
    // Without branches: asked for every region of a text. A wide region's style ends in
    // the byte kPackedWide and its length is 0, so one formula makes both kinds of word
    // (the word is right only where the region fits), and the test is which bits of the
    // record are set where a word has no room for them.
    static bool PackedWord(const SKeptRegion &kept, uint32_t &word)
    {
        const uint64_t bits = kept.bits;
        const uint32_t style = uint32_t(bits >> 48);
        word = uint32_t(bits) | (uint32_t(bits >> 32) & 0xFFFFu) << 14 | style << 24;
        // Start column, length and style beyond a word's fields; a wide region's index
        // beyond three bytes, or a length.
        constexpr uint64_t kNarrowOut = (~uint64_t(kPackedColumns - 1) & 0xFFFFFFFFu)
                                        | (uint64_t(0xFFFF) & ~uint64_t(kPackedLength - 1)) << 32
                                        | uint64_t(0xFF00) << 48;
        constexpr uint64_t kWideOut = uint64_t(0xFF000000u) | uint64_t(0xFFFF) << 32;
        const uint64_t out = style == kWide ? kWideOut : kNarrowOut;
        return ((bits & out) == 0) & (style != kPackedWide);
    }
    static SKeptRegion FromWord(uint32_t word)
    {
        const uint32_t style = word >> 24;
        if (style == kPackedWide)
            return SKeptRegion::Make(word & 0xFFFFFFu, 0, kWide);
        return SKeptRegion::Make(word & (kPackedColumns - 1),
                                 uint16_t((word >> 14) & (kPackedLength - 1)),
                                 uint16_t(style));
    }
    // Once the text was given back (the document is read, not edited), the lines whose
    // regions all fit keep them as bytes, two for most: the style, then the columns from
    // where the line's last region ended (kByteGap at most) above kByteLengthBits and the
    // length below; or the style, kByteFar with the columns (kFarGap at most), and the
    // length (kFarLength at most); or the style, kByteLong, and the columns and the length
    // in two bytes each. A wide region is kPackedWide and its index in three bytes, and
    // leaves where the last one ended as it was. A line whose regions do not all fit (one
    // starts before the last one ended, or too far from it) keeps its words or records.
    static constexpr uint8_t kByteFar = 0x80;
    static constexpr uint8_t kByteLong = 0xFF;
    static constexpr int kByteLengthBits = 5;
    static constexpr uint32_t kByteGap = 3;
    static constexpr uint32_t kByteLength = (1u << kByteLengthBits) - 1;
    static constexpr uint32_t kFarGap = 0x7E;
    static constexpr uint32_t kFarLength = 0xFF;
    // The most bytes a region takes.
    static constexpr size_t kMostRegionBytes = 6;
    // Writes the region's bytes at to (kMostRegionBytes at most), where lastEnd is where
    // the line's last region ended; how many it wrote, 0 when it does not fit.
    static size_t ToBytes(const SKeptRegion &kept, uint32_t &lastEnd, uint8_t *to)
    {
        const uint32_t style = kept.Style();
        if (style == kWide) {
            const uint32_t index = kept.StartX();
            if (index > 0xFFFFFFu)
                return 0;
            to[0] = uint8_t(kPackedWide);
            to[1] = uint8_t(index);
            to[2] = uint8_t(index >> 8);
            to[3] = uint8_t(index >> 16);
            return 4;
        }
        const uint32_t startX = kept.StartX();
        const uint32_t length = kept.Length();
        if (style >= kPackedWide || startX < lastEnd)
            return 0;
        const uint32_t gap = startX - lastEnd;
        to[0] = uint8_t(style);
        lastEnd = startX + length;
        if (gap <= kByteGap && length <= kByteLength) {
            to[1] = uint8_t(gap << kByteLengthBits | length);
            return 2;
        }
        if (gap <= kFarGap && length <= kFarLength) {
            to[1] = uint8_t(kByteFar | gap);
            to[2] = uint8_t(length);
            return 3;
        }
        if (gap > 0xFFFFu)
            return 0;
        to[1] = kByteLong;
        to[2] = uint8_t(gap);
        to[3] = uint8_t(gap >> 8);
        to[4] = uint8_t(length);
        to[5] = uint8_t(length >> 8);
        return 6;
    }
    // The region whose bytes start at at; at moves past them.
    static SKeptRegion FromBytes(const uint8_t *bytes, size_t &at, uint32_t &lastEnd)
    {
        const uint32_t style = bytes[at];
        if (style == kPackedWide) {
            const uint32_t index = uint32_t(bytes[at + 1]) | uint32_t(bytes[at + 2]) << 8
                                   | uint32_t(bytes[at + 3]) << 16;
            at += 4;
            return SKeptRegion::Make(index, 0, kWide);
        }
        const uint32_t second = bytes[at + 1];
        uint32_t gap;
        uint32_t length;
        if (!(second & kByteFar)) {
            gap = second >> kByteLengthBits;
            length = second & kByteLength;
            at += 2;
        } else if (second != kByteLong) {
            gap = second & ~uint32_t(kByteFar) & 0xFFu;
            length = bytes[at + 2];
            at += 3;
        } else {
            gap = uint32_t(bytes[at + 2]) | uint32_t(bytes[at + 3]) << 8;
            length = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8;
            at += 6;
        }
        const uint32_t startX = lastEnd + gap;
        lastEnd = startX + length;
        return SKeptRegion::Make(startX, uint16_t(length), uint16_t(style));
    }
    // A line's regions as readers walk them, packed or not. Kept as bytes, they are
    // read one after another: reading them in order costs a step each.
    struct SLineRegions
    {
        const SKeptRegion *records;
        const uint32_t *words;
        bool packed;
        const uint8_t *bytes = nullptr;
        // Where the next region's bytes are, which it is, and where the one before ended.
        mutable size_t at = 0;
        mutable size_t next = 0;
        mutable uint32_t lastEnd = 0;

        SKeptRegion operator[](size_t i) const
        {
            if (bytes)
                return FromBytesAt(i);
            return packed ? FromWord(words[i]) : records[i];
        }
        SKeptRegion FromBytesAt(size_t i) const
        {
            if (i < next) {
                at = 0;
                next = 0;
                lastEnd = 0;
            }
            for (;;) {
                const SKeptRegion kept = FromBytes(bytes, at, lastEnd);
                if (next++ == i)
                    return kept;
            }
        }
    };
    SLineRegions ReadRegions(const SLine &line) const
    {
        if (m_bPacked && !line.fullRegions) {
            if (line.byteRegions)
                return {nullptr, nullptr, true, m_pRegionBytes.get() + line.regionsAt};
            return {nullptr, m_pPackedRegions.get() + line.regionsAt, true};
        }
        return {m_aRegionStore.data() + line.regionsAt, nullptr, false};
    }
    // Keeps the packed regions of the lines where they fit as bytes (see above).
    void PackAsBytes();
    // Packs the regions once a whole text is lexed (see above).
    void PackRegions();
    // Makes the record store again from the packed regions, with room for edits.
    void UnpackRegions();
    // Until the first edit, line starts whose checkpoints are equal share one: few
    // differ (the state and languages between statements, mostly).
    void ShareCheckpoints();
    // Gives every line start that keeps one a checkpoint of its own again.
    void UnshareCheckpoints();
    bool m_bSharedCheckpoints = false;
    // What a whole text leaves packed for reading, and made ready for an edit again.
    // PackRegions for a store that holds the lines' records in line order, every
    // region fitting a word: false, and nothing changed, for any other.
    bool PackInOrder();
    void PackForReading()
    {
        PackRegions();
        ShareCheckpoints();
        m_aLines.Spread();
    }
    void UnpackForEdits()
    {
        UnpackRegions();
        UnshareCheckpoints();
        m_aLines.Gather();
    }
    // The packed regions' words (the lines whose regions do not fit stay in
    // m_aRegionStore); only while m_bPacked. No vector: that would clear the room first.
    std::unique_ptr<uint32_t[]> m_pPackedRegions;
    // The bytes of the lines that keep their packed regions so (null for none).
    std::unique_ptr<uint8_t[]> m_pRegionBytes;
    bool m_bPacked = false;
    // Replaces from..to of the line's text (no line feed in text).
    void ReplaceInLine(
        SLine &line, size_t from, size_t to, const std::wstring &text, bool keepRegions = false);
    // Forgets the line's regions (freeing their room when they end the store).
    void DropRegions(SLine &line);
    // Stores the line's regions; the same for the region store as MakeRoom.
    void StoreRegions(SLine &line, const std::vector<SKeptRegion> &regions);
    // Replaced regions the store may hold beyond as many as are live before a rebuild.
    static constexpr size_t kRegionSlack = 256;
    // The room a region store of so many keeps for edits after a whole text.
    static size_t RegionRoom(size_t regions) { return regions / 64 + 4; }
    // Bytes of the character store kept free for edits beside a small share of it.
    static constexpr size_t kEditRoom = 64;
    // Cuts the stores to what the text holds once a whole text is lexed; edits make
    // room from then on.
    void KeepRoomForEdits();
    // The new lines of a replacement that breaks or joins lines, made of the replaced
    // lines' pieces where they are kept, and what is to be added after the first one's
    // head and before the last one's tail; false when the pieces cannot be kept.
    bool SplitInPlace(const CTextPoint &first,
                      const CTextPoint &second,
                      const std::wstring &text,
                      std::vector<LinePtr> &fresh,
                      std::wstring &headText,
                      std::wstring &tailText);
    bool m_bRoomForEdits = true;

    std::unique_ptr<CSink> m_pSink;
    CRegionMaker m_maker;
    CParseTokenizer m_tokenizer;
    std::vector<std::unique_ptr<CStatesSystemBase>> m_aSystems;
    // The systems that are built-in languages, null for the others, in the same order.
    std::vector<CLangSystem *> m_aLangSystems;
    // The systems after the host.
    std::vector<CStatesSystemBase *> m_aEmbedded;
    std::vector<IStateRegionHandler *> m_aHandlers;
    // Registered since the last pass: their first pass is a whole-document one.
    std::vector<IStateRegionHandler *> m_aNewHandlers;
    // The change for the next pass and the edits behind it (see GetPassChange).
    SDocChange m_passChange;
    SColouredLines m_lastColoured;
    int m_nPassEdits = 0;
    std::vector<std::unique_ptr<SLineSlot[]>> m_aLineBlocks;
    SLineSlot *m_pNextSlot = nullptr;
    size_t m_nSlotsLeft = 0;
    std::vector<LinePtr> m_aFreeLines;
    // The lines in order. After a whole text they mostly lie one after another in one
    // block: then they are found from the first one, without a list of them, until an
    // edit makes the list again (Spread, Gather).
    class CLineList
    {
    public:
        size_t size() const { return m_pFirst ? m_nCount : m_aLines.size(); }
        bool empty() const { return size() == 0; }
        LinePtr operator[](size_t i) const { return m_pFirst ? m_pFirst + i : m_aLines[i]; }
        LinePtr front() const { return (*this)[0]; }
        LinePtr back() const { return (*this)[size() - 1]; }
        class CIterator
        {
        public:
            CIterator(const CLineList &list, size_t at)
                : m_list(list)
                , m_nAt(at)
            {}
            LinePtr operator*() const { return m_list[m_nAt]; }
            CIterator &operator++()
            {
                ++m_nAt;
                return *this;
            }
            bool operator!=(const CIterator &o) const { return m_nAt != o.m_nAt; }

        private:
            const CLineList &m_list;
            size_t m_nAt;
        };
        CIterator begin() const { return CIterator(*this, 0); }
        CIterator end() const { return CIterator(*this, size()); }
        // The list itself, made again first when the lines were found from the first.
        std::vector<LinePtr> &Gather()
        {
            if (m_pFirst) {
                std::vector<LinePtr> lines;
                lines.reserve(m_nCount + m_nCount / 32 + 16);
                for (size_t i = 0; i < m_nCount; ++i)
                    lines.push_back(m_pFirst + i);
                m_aLines.swap(lines);
                m_pFirst = nullptr;
                m_nCount = 0;
            }
            return m_aLines;
        }
        // Drops the list when every line follows the one before: false when one does not.
        bool Spread()
        {
            if (m_pFirst || m_aLines.empty())
                return m_pFirst != nullptr;
            for (size_t i = 1; i < m_aLines.size(); ++i) {
                if (m_aLines[i] != m_aLines[0] + i)
                    return false;
            }
            m_pFirst = m_aLines[0];
            m_nCount = m_aLines.size();
            m_aLines = std::vector<LinePtr>();
            return true;
        }

    private:
        std::vector<LinePtr> m_aLines;
        LinePtr m_pFirst = nullptr;
        size_t m_nCount = 0;
    };
    CLineList m_aLines;
    std::vector<SCheckpoint> m_aCheckpoints;
    std::vector<uint32_t> m_aFreeCheckpoints;
    // The lines' texts one after another, a byte a character where every character of
    // the line fits one (most code), else as characters; edits append, replaced text
    // stays until MakeRoom rebuilds the store. No vector: that would clear the room
    // first. Sizes in bytes.
    // Null while the text is given back (m_bTextGiven).
    mutable std::unique_ptr<unsigned char[]> m_pChars;
    mutable size_t m_nChars = 0;
    mutable size_t m_nCharsRoom = 0;
    mutable bool m_bTextGiven = false;
    std::function<std::wstring()> m_textSource;
    std::function<void()> m_onTextTaken;
    // Times the text was taken back, and as many as the last give-back saw.
    mutable uint64_t m_nTextTakes = 0;
    uint64_t m_nTextTakesSeen = 0;
    void RetakeText() const;
    // Stores text (as units) for the lines as they are: false, and nothing changed,
    // when it does not fit them (a line of another length, a character too wide for a
    // line of bytes, other lines).
    bool RefillStore(const std::wstring &text) const;
    // Whether text (as units) is the text held.
    bool IsHeldText(const std::wstring &text) const;
    // Whether the line, were it to end at end of text, ends there as it ends.
    static bool EndsAt(const SLine &line, const std::wstring &text, size_t end);
    size_t m_nLiveChars = 0;
    // A byte line widened for the tokenizer (no longer than kLongLine).
    std::unique_ptr<wchar_t[]> m_pLexText;
    // The text TakeText has just split (its lines as characters, line feeds between),
    // for the lexing that follows; null once that began.
    const wchar_t *m_pSource = nullptr;
    size_t m_nLexRoom = 0;
    std::vector<SKeptRegion> m_aRegionStore;
    size_t m_nLiveRegions = 0;
    // Closed by the end of the text; positions count from the text start.
    std::vector<SKeptRegion> m_aFinal;
    // The state the lexing is in at the end of the text (null when none is known).
    CState *m_pEndState = nullptr;
    bool m_bDirectLexing = true;
    SCheckpoint m_scratch;
    const SLangSet *m_pLastSnapshots = nullptr;
    // The one before.
    const SLangSet *m_pPrevSnapshots = nullptr;
    std::vector<std::unique_ptr<SLangSet>> m_aLangSets;
    // The sets by their hash, to find the one equal to a new line start's.
    std::unordered_multimap<size_t, const SLangSet *> m_langSetIndex;
    // Where a line start's snapshots are made before the equal set is looked up.
    std::unique_ptr<SLangSet> m_pSpareSet;
    // How many were left by the last drop of the unused ones.
    size_t m_nLangSetsKept = 0;
    void DropUnusedLangSets();
    // The set equal to the languages as they are now, made when there is none.
    const SLangSet *InternLanguages();
    // Whether the languages of the systems in which (bits as in m_nTouched) are as the
    // set holds them; the others count as equal.
    bool LanguagesMatch(const SLangSet *set, uint64_t which) const;
    // The systems (a bit each, by index; the last bit for all from there) whose states
    // ran since the last Save: only they can have changed.
    uint64_t m_nTouched = ~uint64_t(0);
    uint64_t SystemBitOf(const CState *state) const;
    // A line's regions gather here and are stored in one piece.
    std::vector<SKeptRegion> m_aLineRegions;
    std::vector<SKeptRegion> *m_pCollect = nullptr;
    // The line the collected regions are stored against.
    int m_nCollectLine = 0;
    // What recently seen states may switch to, by address: the embedding flag and, when
    // every embedded system is a built-in language (whose entry depends on the state
    // alone), the entry states that the embedded languages offer there, in their order.
    static constexpr int kMaxEntries = 4;
    struct SFlagEntry
    {
        const CState *state = nullptr;
        // The state's system, as in m_nTouched.
        uint64_t system = 0;
        int flag = 0;
        int entries = 0;
        // The entries are kept and there are none: the state takes every token itself.
        bool alone = false;
        CState *entry[kMaxEntries] = {};
        // The character every token entering there starts with, 0 for any.
        wchar_t first[kMaxEntries] = {};
        // Built-in states read multi-character marks ("<!--", "/*") as one token.
        bool marks = true;
        // Where the state takes runs of text: its stops and the entries' first
        // characters.
        bool hasRun = false;
        SRunStops run;
        // &run when hasRun, else null: what the tokenizer is handed.
        const SRunStops *runs = nullptr;
        // The state's language reads on in it without tokens (LexDirect).
        CLangSystem *direct = nullptr;
    };
    SFlagEntry &EntryOf(CState *state)
    {
        // Inline: asked at every change of state, and mostly answered from the first
        // slot tried. A state taken keeps its slot: the next free one after its own.
        for (size_t slot = SlotOf(state);; slot = (slot + 1) & (kFlagSlots - 1)) {
            SFlagEntry &entry = m_pFlags[slot];
            if (entry.state == state) {
                m_pFlagEntry = &entry;
                return entry;
            }
            if (!entry.state)
                return NewEntry(entry, state);
        }
    }
    // Fills the free slot (or, with too few left, one of emptied ones) for state.
    SFlagEntry &NewEntry(SFlagEntry &slot, CState *state);
    // The entry state that an embedded language offers at current (seen is its entry)
    // and that takes the token; null when none does.
    CState *OfferedEntry(const SFlagEntry &seen, CState *current, const CToken &token);
    void ClearEntries();
    // Multiplied through, so states that lie a fixed distance apart on the heap still
    // spread over the slots.
    static size_t SlotOf(const CState *state)
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(state)) * 0x9E3779B97F4A7C15u) >> 58);
    }
    static constexpr size_t kFlagSlots = 64;
    static_assert(kFlagSlots == size_t(1) << 6, "SlotOf gives the top 6 bits");
    // Made with the kind slots, and let go with them.
    std::unique_ptr<SFlagEntry[]> m_pFlags;
    // Slots taken; one is always left free.
    size_t m_nFlagsUsed = 0;
    // The entry last used (never null: an empty one while there are no slots).
    SFlagEntry *m_pFlagEntry = NoEntry();
    static SFlagEntry *NoEntry();
    // The kind slots and the flag slots, made when missing; a lexing asks first.
    void MakeLexCaches()
    {
        if (m_pFlags)
            return;
        m_pKindSlots.reset(new SKindSlot[kKindSlots]);
        m_pFlags.reset(new SFlagEntry[kFlagSlots]);
        m_nFlagsUsed = 0;
        m_pFlagEntry = m_pFlags.get();
    }
    void DropLexCaches()
    {
        m_pKindSlots.reset();
        m_pFlags.reset();
        m_nFlagsUsed = 0;
        m_pFlagEntry = NoEntry();
    }
    // The entries can be kept per state.
    bool m_bFixedEntries = false;
    // The systems changed since the answers were kept.
    bool m_bFlagsStale = false;
    // Every system is a built-in language: their snapshots hold all they carry.
    bool m_bAllLang = true;
    // The built-in languages' memory across a states error.
    std::vector<SLangSnapshot> m_aErrorKept;
    // The state whose Process the current token went to.
    CState *m_pProcessing = nullptr;
    boost::shared_ptr<IReader> m_pReader;
    // The reader over the driver's own text, while no other is set.
    boost::shared_ptr<CDocReader> m_pOwnReader;
    int m_nRelexed = 0;
    size_t m_nRelexedChars = 0;
    int m_nStatesErrors = 0;
    // Lines re-lexed since the last pass (-1: none).
    int m_nChangedFirst = -1;
    int m_nChangedLast = -1;
};

template<typename Take, typename Fn, typename Skip>
void CParseDriver::WalkStretch(const SOrder &order,
                               const Take &take,
                               Fn &&fn,
                               const Skip &skip,
                               size_t first,
                               size_t last,
                               bool toTheEnd) const
{
    // Ties keep the order of closing, as a stable sort by start would.
    // Lines with no language of the styles taken are passed over whole.
    uint64_t wanted = 0;
    for (uint32_t style = 0; style < m_aStyles.size(); ++style)
        wanted |= take(style) ? order.StyleBit(style) : 0;
    const std::vector<SLate> &late = order.late;
    // The late regions that start on the stretch's lines.
    auto lateFrom = [&late](size_t line) {
        return size_t(std::lower_bound(
                          late.begin(),
                          late.end(),
                          line,
                          [](const SLate &region, size_t y) { return size_t(region.start.y) < y; })
                      - late.begin());
    };
    size_t next = first == 0 ? 0 : lateFrom(first);
    const size_t lateEnd = toTheEnd ? late.size() : lateFrom(last);
    auto styleOf = [this](const SKeptRegion &kept) {
        return kept.Style() == kWide ? m_aWideRegions[kept.StartX()].style : uint32_t(kept.Style());
    };
    // The late regions that come before the line's region at start, in closing order
    // order.
    auto lateBefore = [&](const CTextPoint &start, uint64_t at) {
        while (next < lateEnd
               && (late[next].start < start
                   || (!(start < late[next].start) && late[next].order < at))) {
            if (take(styleOf(late[next].kept)))
                fn(late[next].kept, late[next].line);
            ++next;
        }
    };
    struct SOwn
    {
        int x;
        uint32_t index;
    };
    std::vector<SOwn> own;
    size_t unsorted
        = size_t(std::lower_bound(order.unsorted.begin(), order.unsorted.end(), uint32_t(first))
                 - order.unsorted.begin());
    for (size_t y = first; y < last; ++y) {
        const SLine &stored = *m_aLines[y];
        const SLineRegions kept = ReadRegions(stored);
        const bool inOrder = unsorted >= order.unsorted.size() || order.unsorted[unsorted] != y;
        if (!inOrder)
            ++unsorted;
        if (!(order.languages[y] & wanted))
            continue;
        // Nothing late starts on this line or before it: the line as it is.
        const bool noLate = next >= lateEnd || late[next].start.y > int(y);
        if (noLate && skip(y))
            continue;
        const size_t count = RegionCountOf(stored);
        if (inOrder && noLate) {
            // Mostly: the line's regions as they are kept.
            for (size_t i = 0; i < count; ++i) {
                const SKeptRegion region = kept[i];
                uint32_t style = region.Style();
                if (style == kWide) {
                    const SWideRegion &wide = m_aWideRegions[region.StartX()];
                    if (wide.start.y != 0)
                        continue;
                    style = wide.style;
                }
                if (take(style))
                    fn(region, int(y));
            }
            continue;
        }
        own.clear();
        for (size_t i = 0; i < count; ++i) {
            const SKeptRegion region = kept[i];
            int x = int(region.StartX());
            uint32_t style = region.Style();
            if (style == kWide) {
                const SWideRegion &wide = m_aWideRegions[region.StartX()];
                if (wide.start.y != 0)
                    continue;
                x = wide.start.x;
                style = wide.style;
            }
            if (take(style))
                own.push_back({x, uint32_t(i)});
        }
        if (!inOrder)
            std::stable_sort(
                own.begin(), own.end(), [](const SOwn &a, const SOwn &b) { return a.x < b.x; });
        for (const SOwn &region : own) {
            lateBefore(CTextPoint(region.x, int(y)), uint64_t(y) << 32 | region.index);
            const SKeptRegion record = kept[region.index];
            fn(record, int(y));
        }
    }
    for (; next < lateEnd; ++next) {
        if (take(styleOf(late[next].kept)))
            fn(late[next].kept, late[next].line);
    }
}

template<typename TakeKind, typename Fn>
void CParseDriver::VisitOrderedRegions(const TakeKind &take, Fn &&fn, bool dropEmpty) const
{
    // Asked once a style.
    std::vector<char> taken(m_aStyles.size());
    for (size_t style = 0; style < m_aStyles.size(); ++style)
        taken[style] = take(m_aStyles[style].first) ? 1 : 0;
    const char *takes = taken.data();
    WalkInOrder([takes](uint32_t style) { return takes[style] != 0; },
                [&](const SKeptRegion &kept, int line) {
                    const SRegion region = Expand(kept, line);
                    if (!dropEmpty || region.m_ptStart < region.m_ptEnd)
                        fn(region);
                },
                [](size_t) { return false; });
}

template<typename TakeKind, typename Fn>
void CParseDriver::VisitOrderedRegionsInStretches(size_t stretches,
                                                  const TakeKind &take,
                                                  Fn &&fn,
                                                  bool dropEmpty) const
{
    std::vector<char> taken(m_aStyles.size());
    for (size_t style = 0; style < m_aStyles.size(); ++style)
        taken[style] = take(m_aStyles[style].first) ? 1 : 0;
    const char *takes = taken.data();
    // The stretches may read the text on their threads: it is here before they start.
    TakeTextBack();
    const SOrder &order = Order();
    const size_t lines = m_aLines.size();
    RunInChunks(lines, stretches, [&](size_t stretch, size_t first, size_t last) {
        WalkStretch(
            order,
            [takes](uint32_t style) { return takes[style] != 0; },
            [&](const SKeptRegion &kept, int line) {
                const SRegion region = Expand(kept, line);
                if (!dropEmpty || region.m_ptStart < region.m_ptEnd)
                    fn(stretch, region);
            },
            [](size_t) { return false; },
            first,
            last,
            stretch + 1 == stretches);
    });
}

} // namespace SyntaxParser
} // namespace TE
