/*
 * Reads Selecta UI's data file into lists and turns those lists into completion items on request.
 * The file is taken as a flat stream of opening tags: m_state remembers which kind of element came
 * last, because "param" has a different meaning under each. Descriptions gather in a keeper of
 * their own during reading and move to the shared one only when Load gets through. The item
 * builders then read the lists without changing them, and names without a match add nothing.
 */
#include "Components/JQUIACItemsGetter.h"

#include "Components/JQItems.h"
#include "Components/SelectaComponent.h"

#include "PluginLib/JavaScript/JsDataFile.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Selecta {

using SyntaxParser::ACItems;

void CJQUIACItemsGetter::Load(SDK::IApplication *app,
                              CJQApiDescriptionKeeper *keeper,
                              CJQComponent *component)
{
    m_pApp = app;
    m_pComponent = component;
    m_state = ParseState::None;
    // After a malformed file the lists read so far stay in use, but the return comes before the
    // hand-over, so the shared keeper gets no partial set of descriptions.
    if (PluginLib::ReadJsDataFile(app, L"Plugins/SelectaData/jquiac.xml", this)
        == PluginLib::EDataFileRead::Malformed)
        return;
    if (keeper)
        keeper->TakeFrom(m_descriptions);
    // Emptied after the hand-over, since the texts are now the shared keeper's to serve.
    m_descriptions.Clear();
}

void CJQUIACItemsGetter::AddDescription(const std::wstring &name,
                                        const std::wstring &description,
                                        const std::wstring &returns)
{
    CJQApiEntry entry;
    entry.name = name;
    entry.description = description;
    entry.returns = returns;
    // Widgets are described through here too, so their tooltips show "()" just as those of
    // functions do.
    entry.isFunction = 1;
    m_descriptions.Add(entry);
}

void CJQUIACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    if (name == L"widget") {
        CJQWidgetEntry widget;
        widget.name = element.GetAttr(L"name");
        m_widgets.push_back(widget);
        AddDescription(widget.name, element.GetAttr(L"descr"), std::wstring());
    } else if (name == L"option" || name == L"method" || name == L"event") {
        // An option, method or event belongs to the widget read last; before the first widget
        // there is nothing to attach it to, so it is dropped.
        if (m_widgets.empty())
            return;
        // Picks the list to append to. The final case can only be "event", because the outer
        // condition lets just these three names in.
        CJQWidgetEntry &widget = m_widgets.back();
        (name == L"option"   ? widget.options
         : name == L"method" ? widget.methods
                             : widget.events)
            .push_back(element.GetAttr(L"name"));
    } else if (name == L"effect") {
        m_effects.push_back({element.GetAttr(L"name"), {}});
        m_state = ParseState::Effect;
    } else if (name == L"uifunction" || name == L"function") {
        // Both kinds get a description, but only a "uifunction" enters the completion list; a
        // plain "function" is known to the tooltips alone.
        if (name == L"uifunction")
            m_functions.push_back(element.GetAttr(L"name"));
        AddDescription(element.GetAttr(L"name"),
                       L"Selecta UI<br>" + element.GetAttr(L"descr"),
                       element.GetAttr(L"return"));
        m_state = ParseState::Function;
    } else if (name == L"signature") {
        CJQApiSignature signature;
        signature.text = element.GetAttr(L"name");
        m_descriptions.AddSignature(signature);
        // Parameters after a signature go to the descriptions, whatever list was being filled
        // before.
        m_state = ParseState::Function;
    } else if (name == L"coloranimation") {
        m_state = ParseState::ColorAnimation;
    } else if (name == L"easings") {
        m_state = ParseState::Easings;
    } else if (name == L"param") {
        // EndElement does nothing, so a state lasts until another element replaces it. After
        // "easings", two "param" elements both go to m_easings; after a following "effect", the
        // next "param" goes to that effect's params. With no such element seen yet, the parameter
        // is ignored.
        switch (m_state) {
        case ParseState::Easings:
            m_easings.push_back(element.GetAttr(L"name"));
            break;
        case ParseState::ColorAnimation:
            m_colorAnimation.push_back(element.GetAttr(L"name"));
            break;
        case ParseState::Effect:
            if (!m_effects.empty())
                m_effects.back().params.push_back(element.GetAttr(L"name"));
            break;
        case ParseState::Function:
            m_descriptions.AddParam(
                {element.GetAttr(L"name"), element.GetAttr(L"type"), element.GetAttr(L"descr")});
            break;
        case ParseState::None:
            break;
        }
    }
}

bool CJQUIACItemsGetter::IsWidget(const std::wstring &name) const
{
    for (const CJQWidgetEntry &widget : m_widgets) {
        if (widget.name == name)
            return true;
    }
    return false;
}

QIcon CJQUIACItemsGetter::UIIcon() const
{
    // Without a component, as before Load, the items get an empty icon.
    return m_pComponent ? m_pComponent->GetUIIcon() : QIcon();
}

void CJQUIACItemsGetter::AddUIFunctionItems(ACItems &items)
{
    const QIcon icon = UIIcon();
    PluginLib::AppendJsItems<CJQFunctionItem>(items, m_functions, icon, m_pApp);
    // A widget is started by calling it, so its name is offered as a function item, with brackets,
    // after the functions proper.
    for (const CJQWidgetEntry &widget : m_widgets)
        items.push_back(boost::make_shared<CJQFunctionItem>(widget.name, icon, m_pApp));
}

void CJQUIACItemsGetter::AddWidgetItems(ACItems &items,
                                        const std::wstring &widget,
                                        bool asString,
                                        bool options,
                                        bool methods,
                                        bool events)
{
    const QIcon icon = UIIcon();
    for (const CJQWidgetEntry &entry : m_widgets) {
        if (entry.name != widget)
            continue;
        // A null pointer marks a list not asked for. With options and events wanted this holds
        // options, null, events, and the items keep that order. The pointers refer to the stored
        // widget and nothing is copied.
        const std::vector<const std::vector<std::wstring> *> lists
            = {options ? &entry.options : nullptr,
               methods ? &entry.methods : nullptr,
               events ? &entry.events : nullptr};
        for (const std::vector<std::wstring> *list : lists) {
            if (!list)
                continue;
            if (asString)
                PluginLib::AppendJsItems<CJQStringACItem>(items, *list, icon, m_pApp);
            else
                PluginLib::AppendJsItems<CJQACItemBase>(items, *list, icon, m_pApp);
        }
        // Names are not checked for duplicates on reading, so the first widget of that name wins
        // and later ones are not merged in.
        return;
    }
}

void CJQUIACItemsGetter::AddColorAnimationItems(ACItems &items)
{
    PluginLib::AppendJsItems<CJQACItemBase>(items, m_colorAnimation, UIIcon(), m_pApp);
}

void CJQUIACItemsGetter::AddEasingItems(ACItems &items)
{
    // Easings are inserted as quoted strings, unlike the colour-animation names above, which go in
    // as plain text.
    PluginLib::AppendJsItems<CJQStringACItem>(items, m_easings, UIIcon(), m_pApp);
}

void CJQUIACItemsGetter::AddEffectItems(ACItems &items)
{
    const QIcon icon = UIIcon();
    for (const CJQEffectEntry &effect : m_effects)
        items.push_back(boost::make_shared<CJQACItemBase>(effect.name, icon, m_pApp));
}

void CJQUIACItemsGetter::AddEffectParamItems(ACItems &items, const std::wstring &effect)
{
    for (const CJQEffectEntry &entry : m_effects) {
        // The comparison is exact, including case, and the search ends at the first match even if
        // that effect has no parameters.
        if (entry.name == effect) {
            PluginLib::AppendJsItems<CJQACItemBase>(items, entry.params, UIIcon(), m_pApp);
            return;
        }
    }
}

} // namespace Selecta
} // namespace TE
