#pragma once
// All program-wide state of one running Gildwerk, one plain struct per subsystem: the file
// images, the text resources and settings, the container's items, the graphics, the
// population groups. The windows and the CLI hold a reference to one Workspace; a test builds a
// fresh one. Functions below this room take the part they work on, not the whole Workspace.
#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenState.h"
#include "core/ContainerState.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/Settings.h"
#include "core/TextLists.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"

namespace gw {

class Workspace {
  public:
    explicit Workspace(IHost* host = nullptr) : host_(host ? host : &nullHost_) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    IHost& Host() const { return *host_; }
    void SetHost(IHost* host) { host_ = host ? host : &nullHost_; }
    void AddDebugLine(std::string_view line) const { host_->AddDebugLine(line); }

    TFileImages files;
    TTextLists texts;
    TSettingsState settings;
    TContainerState container;
    TGraphicsState graphics;
    TBGruppenState bgruppen;

    // The parts the graphics and the population-group functions work on.
    TGraphicsContext ForGraphics() { return {files, texts, settings, container, graphics, Host()}; }
    TBGruppenContext ForBGruppen() { return {files, texts, bgruppen, Host()}; }

  private:
    NullHost nullHost_;
    IHost* host_;
};

}  // namespace gw
