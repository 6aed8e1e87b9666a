/*
 * Allocates the three subsystem states and binds the public references to them; a null host
 * becomes the built-in one.
 */
#include "session/Workspace.h"

#include "bgruppen/BGruppenState.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"

namespace gw {

Workspace::Workspace(IHost* host)
    : container_(std::make_unique<TContainerState>()),
      graphics_(std::make_unique<TGraphicsState>()),
      bgruppen_(std::make_unique<TBGruppenState>()),
      container(*container_),
      graphics(*graphics_),
      bgruppen(*bgruppen_),
      host_(host ? host : &nullHost_) {}

// Defined here because unique_ptr can delete only complete types.
Workspace::~Workspace() = default;

}  // namespace gw
