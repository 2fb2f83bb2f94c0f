/*
 * Supplies the fixed name, filter and extension of Ruby files to the base class; only the id
 * differs between instances.
 */
#include "RubyFileType.h"

namespace {

TE::PluginLib::SFileTypeTraits Traits()
{
    TE::PluginLib::SFileTypeTraits traits;
    traits.name = L"Ruby";
    traits.filter = L"Ruby File (*.rb)";
    traits.extension = L"rb";
    traits.languageName = L"Ruby";
    traits.assertLine = 38;
    traits.assertSource = "..\\Components\\RubyFileType.cpp";
    return traits;
}

} // namespace

CRubyFileType::CRubyFileType(const std::wstring &id)
    : CLanguageFileType(Traits(), id)
{}
