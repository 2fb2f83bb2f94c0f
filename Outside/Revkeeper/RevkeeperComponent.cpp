/*
 * Gives the component's destructor its default body, outside the class.
 */
#include "Outside/Revkeeper/RevkeeperComponent.h"

CRevkeeperComponent::~CRevkeeperComponent() = default;
