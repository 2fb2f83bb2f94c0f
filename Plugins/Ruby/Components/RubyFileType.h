/*
 * Declares the Ruby file type, whose new instances carry over the id but ignore the document
 * passed in.
 */
#pragma once
// Ruby source files (".rb").

#include "PluginLib/Language/LanguageFileType.h"

class CRubyFileType final : public TE::PluginLib::CLanguageFileType
{
public:
    explicit CRubyFileType(const std::wstring &id);
    TE::SDK::IFileType *CreateInstance(TE::SDK::IDocument *) override { return new CRubyFileType(GetId()); }
};
