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

// The roles a region plays in a language, as the region-kind tables name them. Each
// role names one kind (GetPhpRole, GetHtmlRole: compare a region's kind with it); a few
// roles cover more kinds, which IsRole answers too. The tables below are the whole
// mapping: the kind each role names, by its full name, and the further kinds of the
// roles that cover several.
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
        PhpVariablePrefix,
        PhpObjectOperator,
        PhpScopeOperator,
        PhpCalledFunctionName,
        PhpNumber,
        PhpLineComment,
        // A name neither declared nor called: a member after "->", a class after "new".
        PhpBareName,
        // The word that introduces a class name in an expression: "new".
        PhpClassIntroducer,
        // The kind that comes with a variable's name: its "$".
        PhpVariableCompanion,
        // The kind that stands between "=" and a string's text: its opening quote.
        PhpStringCompanion,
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
        HtmlEndTagOpen,
        HtmlCommentOpen,
        HtmlCommentText,
        HtmlCommentClose,
        HtmlDoctypeOpen,
        HtmlDoctypeClose,
        HtmlProcessingOpen,
        HtmlProcessingClose,
        HtmlRoleCount
    };
    // PHP symbol kinds.
    enum EPhpSymbol { SymbolClass, SymbolFunction, SymbolVariable, PhpSymbolCount };

    // The kind each PHP role names, in the order of EPhpRole, and the text of its
    // regions. Regions never hold blanks or line ends: they lie between regions.
    static constexpr const wchar_t *kPhpRoleKinds[] = {
        L"PHP:FunctionName",          // the name after "function" in a declaration
        L"PHP:VariableName",          // a variable's name without its "$"
        L"PHP:Word",                  // a reserved word such as "array", "as", "if" (and other plain names)
        L"PHP:Line comment",          // "// ...", up to the line end (the line feed is not in it)
        L"PHP:Open",                  // "(", "[" or "{"
        L"PHP:Close",                 // ")", "]" or "}"
        L"PHP:String",                // a quoted string's text without its quotes
        L"PHP:StringStart",           // a string's opening quote ("b'" with the binary prefix)
        L"PHP:StringEnd",             // its closing quote
        L"PHP:Comma",                 // ","
        L"PHP:Semicolon",             // ";"
        L"PHP:DoubleArrow",           // "=>"
        L"PHP:Assign",                // "=" and the compound assignments ("+=", ".=", "??=")
        L"PHP:ClassName",             // the name after "class" in a declaration
        L"PHP:FunctionKeyword",       // "function" and "fn"
        L"PHP:PhpOpenTag",            // "<?php", "<?="
        L"PHP:PhpCloseTag",           // "?>"
        L"PHP:Comma",                 // "," (between arguments too)
        L"PHP:Blank",                 // no region: blanks lie between regions
        L"PHP:VariableSigil",         // the "$" before a variable's name
        L"PHP:ObjectOperator",        // "->" and "?->"
        L"PHP:ScopeOperator",         // "::"
        L"PHP:CalledFunctionName",    // a name right before its "(": functions, methods, classes after "new"
        L"PHP:Number",                // a number, whole: "1.5e3", "0x1F", "1_000"
        L"PHP:Line comment",          // "// ..." without its line feed; "#" comments play it too
        L"PHP:Word",                  // bare name: "layout" in "$this->layout", "K" in "new K;"
        L"PHP:PrefixKeyword",         // class introducer: "new"
        L"PHP:VariableSigil",         // variable companion: the "$"
        L"PHP:StringStart",           // string companion: the opening quote
    };
    static_assert(sizeof(kPhpRoleKinds) / sizeof(kPhpRoleKinds[0]) == PhpRoleCount, "a kind for every PHP role");

    // The kind each HTML role names, in the order of EHtmlRole, and the text of its
    // regions. A quoted value is three regions: its opening quote, its text (none when
    // empty) and its closing quote; an unquoted value is its text alone.
    static constexpr const wchar_t *kHtmlRoleKinds[] = {
        L"HTML:Tag open",             // "<" opening a tag ("</" plays it too)
        L"HTML:Tag name",             // "div", "!DOCTYPE", "?xml"
        L"HTML:Tag close",            // ">" closing a tag
        L"HTML:Self close",           // "/>"
        L"HTML:Comment open",         // what opens a comment: "<!--" (its text and closer play it too)
        L"HTML:Doctype open",         // what opens a doctype: "<" before "!" (its closer plays it too)
        L"HTML:Processing open",      // what opens a processing instruction: "<" before "?" (its closer too)
        L"HTML:Attribute name",       // "class"
        L"HTML:Attribute separator",  // "="
        L"HTML:Value open quote",     // a value's opening quote
        L"HTML:Value close quote",    // its closing quote
        L"HTML:Value open quote",     // value start: the opening quote
        L"HTML:Attribute value",      // value end: the value's text
        L"HTML:Value close quote",    // value reset: the closing quote
        L"HTML:Attribute value",      // src value end: the value's text
        L"HTML:Attribute value",      // a value's text, quoted or not
        L"HTML:Attribute value",      // the same
        L"HTML:End tag open",         // "</"
        L"HTML:Comment open",         // "<!--"
        L"HTML:Comment",              // a comment's text
        L"HTML:Comment close",        // "-->"
        L"HTML:Doctype open",         // "<" before "!"
        L"HTML:Doctype close",        // ">" closing a doctype
        L"HTML:Processing open",      // "<" before "?"
        L"HTML:Processing close",     // "?>" or ">" closing a processing instruction
    };
    static_assert(sizeof(kHtmlRoleKinds) / sizeof(kHtmlRoleKinds[0]) == HtmlRoleCount, "a kind for every HTML role");

    // The roles that cover more kinds than the one they name: IsRole is true for these.
    struct SRoleAlso
    {
        int role;
        const wchar_t *kind;
    };
    static constexpr SRoleAlso kPhpRoleAlso[] = {
        {PhpComment, L"PHP:Hash comment"},
        {PhpComment, L"PHP:Block comment"},
        {PhpComment, L"PHP:Doc comment"},
        {PhpComment, L"PHP:Unclosed comment"},
        {PhpComment, L"PHP:Attribute comment"},
        {PhpComment, L"PHP:Halt comment"},
        {PhpLineComment, L"PHP:Hash comment"},
        {PhpKeyword, L"PHP:StaticKeyword"},
        {PhpKeyword, L"PHP:VarKeyword"},
        {PhpKeyword, L"PHP:FunctionKeyword"},
        {PhpKeyword, L"PHP:ClassKeyword"},
        {PhpKeyword, L"PHP:ExtendsKeyword"},
        {PhpKeyword, L"PHP:InterfaceKeyword"},
        {PhpKeyword, L"PHP:LanguageConstructKeyword"},
        {PhpKeyword, L"PHP:PrefixKeyword"},
        {PhpKeyword, L"PHP:ClassHeaderKeyword"},
    };
    static constexpr SRoleAlso kHtmlRoleAlso[] = {
        {HtmlTagOpen, L"HTML:End tag open"},
        {HtmlComment, L"HTML:Comment"},
        {HtmlComment, L"HTML:Comment close"},
        {HtmlDoctype, L"HTML:Doctype close"},
        {HtmlProcessing, L"HTML:Processing close"},
    };

    virtual ISynRegion *GetPhpRole(EPhpRole role) = 0;
    virtual ISynRegion *GetHtmlRole(EHtmlRole role) = 0;
    virtual ISynRegion *GetPhpSymbolKind(EPhpSymbol symbol) = 0;
    // Every kind of a language's table ("PHP", "HTML", "CSS", "QSS"); empty for others.
    virtual std::vector<ISynRegion *> GetLanguageKinds(const std::wstring &language) = 0;
    // The symbol-tree leaves: variables and two more.
    virtual std::vector<ISynRegion *> GetLeafKinds() = 0;
    // Whether a region of the kind plays the role: the kind the role names, or one of
    // the further kinds of a role that covers several (comment: line, hash, block and
    // doc comments; keyword: every reserved-word kind).
    virtual bool IsRole(const ISynRegion *kind, EPhpRole role) = 0;
    virtual bool IsRole(const ISynRegion *kind, EHtmlRole role) = 0;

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
