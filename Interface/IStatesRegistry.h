#pragma once
// The identities of the lexer states' region kinds that callers compare: the PHP token
// kinds the statement checker reads, the style-sheet name kinds, the declaration-name
// groups of symbol selection, the region-kind tables per language and the few kind
// numbers the JavaScript and CSS services ask for. A kind is an ISynRegion pointer,
// compared for identity; the objects live as long as the program.

#include "Lib/GRBase/ISynRegion.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IDocument;
} // namespace SDK

namespace SyntaxParser {

class IReader;
class IStatesSystem;
class CStatesSystemBase;
class IParser;

class IStatesRegistry
{
public:
    // The PHP token kinds, one region per token of php's own tokenizer.
    enum EPhpKind {
        PhpOpenTag,
        PhpCloseTag,
        Plain,
        Word,
        Name,
        Open,
        Close,
        StringStart,
        StringEnd,
        Comma,
        ObjectOperator,
        ScopeOperator,
        Semicolon,
        DoubleArrow,
        Assign,
        Number,
        Dot,
        StaticKeyword,
        VarKeyword,
        VariableSigil,
        VariableName,
        FunctionKeyword,
        FunctionName,
        CalledFunctionName,
        ReferenceSign,
        ClassKeyword,
        ClassName,
        ExtendsKeyword,
        InterfaceKeyword,
        InterfaceName,
        LanguageConstructKeyword,
        PrefixKeyword,
        ClassHeaderKeyword,
        Heredoc,
        // Declaration names besides functions, classes and interfaces.
        TraitName,
        EnumName,
        ConstantName,
        NamespaceName,
        AliasName,
        EnumCaseName,
        // The text of a quoted string between its delimiters (interpolations included).
        StringText,
        PhpKindCount
    };
    // The kinds every statement parser skips: comments, attributes and the like.
    enum EIgnorable {
        LineComment,
        HashComment,
        BlockComment,
        DocComment,
        UnclosedComment,
        // "#[" and the code of an attribute up to its "]", the strings and comments in it.
        Attribute,
        AttributeString,
        AttributeComment,
        LineEnd,
        Blank,
        HaltedData,
        HaltComment,
        Shebang,
        IgnorableCount
    };
    // Style-sheet names (in QSS the selector-tag kind carries class names).
    enum ECssKind { PropertyName, SelectorTag, PseudoState, SubControl, CssKindCount };
    // Declaration-name groups of symbol selection, by the keyword before the name:
    // "function" (8 characters), "class" (5), "interface" (9), and names searched in
    // the declaration text.
    enum ENameGroup { FunctionNames, ClassNames, InterfaceNames, SearchedNames, NameGroupCount };

    virtual ISynRegion *GetPhpKind(EPhpKind kind) = 0;
    virtual ISynRegion *GetIgnorableKind(EIgnorable kind) = 0;
    virtual std::vector<ISynRegion *> GetIgnorableKinds() = 0;
    virtual bool IsIgnorable(const ISynRegion *kind) = 0;
    virtual ISynRegion *GetCssKind(ECssKind kind) = 0;
    virtual std::vector<ISynRegion *> GetNameKinds(ENameGroup group) = 0;
    // A kind by its full name ("PHP:Semicolon", "CSS:Property name"); null when the
    // registry holds none of that name.
    virtual ISynRegion *FindKind(const std::wstring &fullName) = 0;

protected:
    virtual ~IStatesRegistry() = default;
};

// The roles a region plays in a language, as the region-kind tables name them.
class IRegionKinds
{
public:
    enum EPhpRole {
        PhpFunctionDeclarationName,
        PhpVariableName,
        PhpKeyword,
        PhpComment,
        PhpOpenBracket,
        PhpCloseBracket,
        PhpString,
        PhpOpenQuote,
        PhpCloseQuote,
        PhpComma,
        PhpStatementEnd,
        PhpDoubleArrow,
        PhpAssignment,
        PhpClassName,
        PhpFunctionKind,
        PhpBlockStart,
        PhpBlockEnd,
        PhpArgumentSeparator,
        PhpWhiteSpace,
        PhpRoleCount
    };
    enum EHtmlRole {
        HtmlTagOpen,
        HtmlTagName,
        HtmlTagClose,
        HtmlTagSelfClose,
        HtmlComment,
        HtmlDoctype,
        HtmlProcessing,
        HtmlAttributeName,
        HtmlNameValueSeparator,
        HtmlValueOpenQuote,
        HtmlValueCloseQuote,
        HtmlValueStart,
        HtmlValueEnd,
        HtmlValueReset,
        HtmlSrcValueEnd,
        HtmlValueText,
        HtmlQuotedValueText,
        HtmlRoleCount
    };
    // PHP symbol kinds.
    enum EPhpSymbol { SymbolClass, SymbolFunction, SymbolVariable, PhpSymbolCount };

    virtual ISynRegion *GetPhpRole(EPhpRole role) = 0;
    virtual ISynRegion *GetHtmlRole(EHtmlRole role) = 0;
    virtual ISynRegion *GetPhpSymbolKind(EPhpSymbol symbol) = 0;
    // Every kind of a language's table ("PHP", "HTML", "CSS", "QSS"); empty for others.
    virtual std::vector<ISynRegion *> GetLanguageKinds(const std::wstring &language) = 0;
    // The symbol-tree leaves: variables and two more.
    virtual std::vector<ISynRegion *> GetLeafKinds() = 0;

    ISynRegion *GetPhpDescription(EPhpSymbol symbol) { return GetPhpSymbolKind(symbol); }

protected:
    virtual ~IRegionKinds() = default;
};

// Kind numbers of the script and style services.
class ILanguageInfo
{
public:
    // The kind number of a declared JavaScript variable.
    virtual int GetDeclaredVariableKind() = 0;
    // The kinds of id ("#x"), class (".x") and colon (":x") selectors.
    virtual int GetIdSelectorKind() = 0;
    virtual int GetClassSelectorKind() = 0;
    virtual int GetColonSelectorKind() = 0;

protected:
    virtual ~ILanguageInfo() = default;
};

// For template plug-ins: a reader over an editor document and a parser driving a
// states system over it.
class IParserMaker
{
public:
    virtual boost::shared_ptr<IReader> CreateReader(SDK::IDocument *document) = 0;
    // The parser owns the states system from then on.
    virtual boost::shared_ptr<IParser> CreateParser(const boost::shared_ptr<IReader> &reader,
                                                    CStatesSystemBase *system)
        = 0;

protected:
    virtual ~IParserMaker() = default;
};

} // namespace SyntaxParser
} // namespace TE
