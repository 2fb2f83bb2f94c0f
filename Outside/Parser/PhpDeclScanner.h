#pragma once
// The declarations of a PHP file, read straight from its text: classes, interfaces,
// traits, enums, functions (also conditional and nested ones), methods, properties
// (also those a constructor promotes), class constants, enum cases, top-level constants
// and define() with a literal name.
// Strings, heredocs, comments, closures, anonymous classes and imports declare nothing.
//
// One pass over the text, no recursion: any nesting depth and any broken text end.

#include <cstddef>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

struct SPhpDecl
{
    enum EKind : unsigned char {
        Class,
        Interface,
        Trait,
        Enum,
        Function,
        Method,
        ClassConstant,
        EnumCase,
        Constant,
        // Named without its "$"; `leading` holds its modifiers ("private static").
        Property,
        // Only from ScanPhpSymbols: a variable of the top level or of a function, named
        // without its "$", placed where it is first written; `owner` is its function
        // (qualified, "A\B::m" for a method; empty at the top level), `returnType` the
        // class of its last "$name = new Class" assignment.
        Variable
    };

    EKind kind = Class;
    // Top-level declarations: namespace-qualified ("A\B"); members: their own name.
    std::wstring name;
    // Members: the qualified name of their class.
    std::wstring owner;
    // The declared name: line, and its columns (UTF-16 units) on that line.
    int line = 0;
    int column = 0;
    int endColumn = 0;
    // Class-likes: parent, interfaces and used traits as written.
    std::vector<std::wstring> bases;
    // Functions and methods: modifiers and "function"; parameters as written; the
    // declared return type.
    std::wstring leading;
    std::vector<std::wstring> parameters;
    std::wstring returnType;

    bool IsClassLike() const { return kind <= Enum; }
    static bool IsMemberKind(EKind kind)
    {
        return kind == Method || kind == ClassConstant || kind == EnumCase || kind == Property;
    }
    bool IsMember() const { return IsMemberKind(kind); }
    // "A\B" for top-level declarations, "A\B::m" for members.
    std::wstring QualifiedName() const { return IsMember() ? owner + L"::" + name : name; }
};

// The declarations of a PHP text (UTF-16), in text order; the text starts outside PHP
// (as a file does) unless startInCode is set.
std::vector<SPhpDecl> ScanPhpDeclarations(const char16_t *text, size_t length, bool startInCode = false);
// The declarations, then the variables: one per name for the top level and for each
// named function or method (its parameters included), in the order they are first
// written. "$this", static properties after "::", the code of anonymous classes and
// strings give none; a closure's variables, its parameters too, count for the code
// around it. A class written after "new" is resolved as PHP resolves it: through the
// file's "use" imports of classes, else in the namespace; "self" and "static" give the
// class they are written in, "parent" nothing.
std::vector<SPhpDecl> ScanPhpSymbols(const char16_t *text, size_t length);

} // namespace SyntaxParser
} // namespace TE
