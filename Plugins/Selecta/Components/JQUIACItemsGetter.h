#pragma once
// Selecta UI's completion data (jquiac.xml): widgets with their options, methods and
// events, effects with their parameters, easings, colour-animation properties, the UI
// functions, and descriptions that go to the description keeper after loading.

#include "Components/JQApiDescriptionKeeper.h"

#include "Interface/IACManager.h"

#include <string>
#include <vector>

namespace TE {
namespace Selecta {

class CJQComponent;

struct CJQEffectEntry
{
    std::wstring name;
    std::vector<std::wstring> params;
};

struct CJQWidgetEntry
{
    std::wstring name;
    std::vector<std::wstring> options;
    std::vector<std::wstring> methods;
    std::vector<std::wstring> events;
};

class CJQUIACItemsGetter : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Which list a "param" element feeds.
    enum class ParseState { None = -1, Easings = 0, Function = 1, ColorAnimation = 2, Effect = 3 };

    // Reads "Plugins/SelectaData/jquiac.xml", then hands its descriptions to the keeper
    // (after the keeper's own of the same name); a malformed file keeps what was read
    // and hands nothing over.
    void Load(SDK::IApplication *app, CJQApiDescriptionKeeper *keeper, CJQComponent *component);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // Whether a widget has exactly that name.
    bool IsWidget(const std::wstring &name) const;

    // The UI functions, then the widget names.
    void AddUIFunctionItems(SyntaxParser::ACItems &items);
    // The first widget of that name: the lists asked for, as string items when asString.
    void AddWidgetItems(SyntaxParser::ACItems &items,
                        const std::wstring &widget,
                        bool asString,
                        bool options,
                        bool methods,
                        bool events);
    void AddColorAnimationItems(SyntaxParser::ACItems &items);
    void AddEasingItems(SyntaxParser::ACItems &items);
    void AddEffectItems(SyntaxParser::ACItems &items);
    // The parameters of the first effect of exactly that name.
    void AddEffectParamItems(SyntaxParser::ACItems &items, const std::wstring &effect);

    const std::vector<CJQWidgetEntry> &GetWidgets() const { return m_widgets; }

private:
    QIcon UIIcon() const;
    void AddDescription(const std::wstring &name,
                        const std::wstring &description,
                        const std::wstring &returns);

    ParseState m_state = ParseState::None;
    std::vector<std::wstring> m_easings;
    std::vector<std::wstring> m_colorAnimation;
    std::vector<CJQEffectEntry> m_effects;
    std::vector<std::wstring> m_functions;
    std::vector<CJQWidgetEntry> m_widgets;
    // The descriptions read, current entry included, until they go to the keeper.
    PluginLib::CJsApiDescriptionKeeper m_descriptions;
    SDK::IApplication *m_pApp = nullptr;
    CJQComponent *m_pComponent = nullptr;
};

} // namespace Selecta
} // namespace TE
