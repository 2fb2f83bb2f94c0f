#pragma once
// A component storage of a parsed document's kind that only keeps what is added, for
// the parsers a language plug-in makes for other documents (CreateEmbeddedParser).

#include "Interface/IParserComponent.h"

#include <string>
#include <vector>

class CPlainStorage final : public TE::SyntaxParser::GRDocumentStorage
{
public:
    void AddComponent(ComponentPtr component) override { components.push_back(component); }
    void RemoveComponent(const std::wstring &) override {}
    ComponentPtr GetComponent(const std::wstring &name) override
    {
        for (const ComponentPtr &component : components) {
            if (component->GetComponentName() == name)
                return component;
        }
        return ComponentPtr();
    }
    std::vector<ComponentPtr> GetComponents(const std::wstring &) override { return {}; }

    std::vector<ComponentPtr> components;
};
