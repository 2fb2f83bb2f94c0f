/*
 * Turns the template-variable store into XML text and back. A read runs from BeginRead through the
 * StartElement calls to EndRead or ReadFailed; elements are gathered in a separate map, and the
 * store is replaced only at the end. Two pointers remember the current template and file, so that
 * nested elements land in the right map. The damaged flag outlives the read, because
 * KeepsStoredValue reports it afterwards.
 */
#include "TwigProjectLoader.h"

#include <QString>

namespace TE {
namespace Twig {

namespace {

// Ampersand, angle brackets and double quote as entities.
std::wstring Attr(const std::wstring &value)
{
    return QString::fromStdWString(value).toHtmlEscaped().toStdWString();
}

} // namespace

CTwigProjectLoader::CTwigProjectLoader(CTwigTemplateVars *store, SDK::IApplication *app)
    : CProjectDataStore(Key())
    , m_pStore(store)
{
    if (app)
        Init(app);
}

CTwigProjectLoader::~CTwigProjectLoader()
{
    // Release is called here, while this class's overrides and members still exist; by the time
    // the base destructor runs they are gone.
    Release();
    m_nValid = 100;
}

std::wstring CTwigProjectLoader::Format(const TwigTemplateMap &templates)
{
    std::wstring text = L"<twigtemplate>\n";
    for (const auto &templ : templates) {
        text += L"<template name=\"" + Attr(templ.first) + L"\">\n";
        for (const auto &file : templ.second) {
            text += L"<file name=\"" + Attr(file.first) + L"\">\n";
            for (const auto &var : file.second)
                text += L"<var tname=\"" + Attr(var.first) + L"\" pname=\"" + Attr(var.second) + L"\"/>\n";
            text += L"</file>\n";
        }
        text += L"</template>\n";
    }
    text += L"</twigtemplate>";
    return text;
}

std::wstring CTwigProjectLoader::Format()
{
    // The list is copied under the store's lock; the text is made without it.
    return Format(m_pStore ? m_pStore->GetAll() : TwigTemplateMap());
}

void CTwigProjectLoader::NothingStored()
{
    // With no stored value there is nothing to preserve, so a flag left by an earlier load is
    // taken back.
    m_bDamaged = false;
    if (m_pStore)
        m_pStore->SetAll(TwigTemplateMap());
}

void CTwigProjectLoader::BeginRead()
{
    m_bDamaged = false;
    m_reading.clear();
    m_pTemplate = nullptr;
    m_pFile = nullptr;
}

void CTwigProjectLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"template") {
        // Indexing finds an existing entry or makes a new one, so two template elements with the
        // same name fill one map.
        m_pTemplate = &m_reading[element.GetAttr(L"name")];
        // Forgetting the file keeps a "var" placed directly under this template from landing in
        // the previous template's file.
        m_pFile = nullptr;
    } else if (element.name == L"file") {
        if (!m_pTemplate) {
            m_bDamaged = true;
            return;
        }
        m_pFile = &(*m_pTemplate)[element.GetAttr(L"name")];
    } else if (element.name == L"var") {
        if (!m_pFile) {
            m_bDamaged = true;
            return;
        }
        // A tname listed twice keeps its first pname.
        m_pFile->emplace(element.GetAttr(L"tname"), element.GetAttr(L"pname"));
    }
}

void CTwigProjectLoader::EndRead()
{
    if (m_pStore)
        m_pStore->SetAll(m_reading);
    m_reading.clear();
    // Both pointers lead into m_reading, so they must not outlive its contents.
    m_pTemplate = nullptr;
    m_pFile = nullptr;
}

void CTwigProjectLoader::ReadFailed()
{
    // Not XML: nothing of it is offered, and the stored text stays as it is.
    m_bDamaged = true;
    m_reading.clear();
    m_pTemplate = nullptr;
    m_pFile = nullptr;
    if (m_pStore)
        m_pStore->SetAll(TwigTemplateMap());
}

void CTwigProjectLoader::Clear()
{
    if (m_pStore)
        m_pStore->SetAll(TwigTemplateMap());
}

} // namespace Twig
} // namespace TE
