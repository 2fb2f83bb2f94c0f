#pragma once
// What the parser knows of one symbol besides its name: texts, lists and numbers whose
// meaning depends on the symbol's kind. For a function: S3 is the text shown before its
// name ("function", "public static function"), L2 its parameters as written, S5 the
// description shown under its signature. For a class: L1 the names of its bases
// (the parent first, then the interfaces and traits in the order written).
// S1 is the declared type name (a function's return type), when there is one.

#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class ISymbolInfo
{
public:
    virtual ~ISymbolInfo() = default;

    virtual const std::wstring &GetS1() const = 0;
    virtual const std::wstring &GetS4() const = 0;
    virtual const std::wstring &GetS2() const = 0;
    virtual const std::vector<std::wstring> &GetL1() const = 0;
    virtual const std::wstring &GetS3() const = 0;
    virtual const std::wstring &GetS5() const = 0;
    virtual const std::wstring &GetS6() const = 0;
    virtual const std::vector<std::wstring> &GetL2() const = 0;
    virtual const std::vector<std::wstring> &GetL3() const = 0;
    virtual const std::vector<std::wstring> &GetL4() const = 0;
    virtual Base::CTextPoint GetPos() const = 0;
    virtual int GetN1() const = 0;
    virtual int GetN2() const = 0;
    virtual int GetN3() const = 0;
    virtual int GetN4() const = 0;
    virtual int GetN5() const = 0;
    virtual const std::wstring &GetS7() const = 0;
    virtual int GetN6() const = 0;

    const std::wstring &GetTypeName() const { return GetS1(); }
    const std::vector<std::wstring> &GetBases() const { return GetL1(); }
    const std::wstring &GetLeadingText() const { return GetS3(); }
    const std::vector<std::wstring> &GetParameters() const { return GetL2(); }
    const std::wstring &GetDescription() const { return GetS5(); }
};

// The plain record behind ISymbolInfo; copying copies every field.
class CSymbolInfo : public ISymbolInfo
{
public:
    std::wstring S1;
    std::wstring S2;
    std::vector<std::wstring> L1;
    std::wstring S3;
    std::wstring S4;
    std::wstring S5;
    std::wstring S6;
    std::vector<std::wstring> L2;
    std::vector<std::wstring> L3;
    std::vector<std::wstring> L4;
    Base::CTextPoint Pos{-1, -1};
    int N1 = 0;
    int N2 = 0;
    int N3 = 0;
    int N4 = 0;
    int N5 = 0;
    int N6 = 0;
    std::wstring S7;

    const std::wstring &GetS1() const override { return S1; }
    const std::wstring &GetS4() const override { return S4; }
    const std::wstring &GetS2() const override { return S2; }
    const std::vector<std::wstring> &GetL1() const override { return L1; }
    const std::wstring &GetS3() const override { return S3; }
    const std::wstring &GetS5() const override { return S5; }
    const std::wstring &GetS6() const override { return S6; }
    const std::vector<std::wstring> &GetL2() const override { return L2; }
    const std::vector<std::wstring> &GetL3() const override { return L3; }
    const std::vector<std::wstring> &GetL4() const override { return L4; }
    Base::CTextPoint GetPos() const override { return Pos; }
    int GetN1() const override { return N1; }
    int GetN2() const override { return N2; }
    int GetN3() const override { return N3; }
    int GetN4() const override { return N4; }
    int GetN5() const override { return N5; }
    const std::wstring &GetS7() const override { return S7; }
    int GetN6() const override { return N6; }
};

} // namespace SyntaxParser
} // namespace TE
