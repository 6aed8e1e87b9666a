#pragma once
// All program-wide state of one running Gildwerk, one plain struct per subsystem: the file
// images, the text resources and settings, the container's items, the graphics, the
// population groups. The windows and the CLI hold a reference to one Workspace; a test builds a
// fresh one. Functions below this room take the part they work on, not the whole Workspace.
//
// The container, graphics and population-group states are only declared here: a file that
// reads one includes its header (core/ContainerState.h, graphics/GraphicsState.h,
// bgruppen/BGruppenState.h), so that a change to one subsystem's types recompiles only the
// files that use them.
#include <memory>
#include <string_view>

#include "bgruppen/BGruppenContext.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/Settings.h"
#include "core/TextLists.h"
#include "graphics/GraphicsContext.h"

namespace gw {

struct TBGruppenState;
struct TContainerState;
struct TGraphicsState;

class Workspace {
    // Declared first: the references below are bound to them.
    std::unique_ptr<TContainerState> container_;
    std::unique_ptr<TGraphicsState> graphics_;
    std::unique_ptr<TBGruppenState> bgruppen_;

  public:
    explicit Workspace(IHost* host = nullptr);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    IHost& Host() const { return *host_; }
    void SetHost(IHost* host) { host_ = host ? host : &nullHost_; }
    void AddDebugLine(std::string_view line) const { host_->AddDebugLine(line); }

    TFileImages files;
    TTextLists texts;
    TSettingsState settings;
    TContainerState& container;
    TGraphicsState& graphics;
    TBGruppenState& bgruppen;

    // The parts the graphics and the population-group functions work on.
    TGraphicsContext ForGraphics() { return {files, texts, settings, container, graphics, Host()}; }
    TBGruppenContext ForBGruppen() { return {files, texts, bgruppen, Host()}; }

  private:
    NullHost nullHost_;
    IHost* host_;
};

}  // namespace gw
