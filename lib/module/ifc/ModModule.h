// Module framework: handles of loaded shared modules, the extension-module record a module
// keeps of itself, and the chain of extension modules whose resources the host can reach.
#pragma once

#include "diredoz/module/module_export.h"

#include <cstddef>
#include <memory>
#include <vector>

/// Identifies a loaded module: the base address at which it was loaded.
using ModHandle = const void*;

/// The handle of the module that contains the given code or data address; null if none.
MODULE_EXPORT ModHandle ModHandleOf(const void* address);

/// What a module records of itself as an extension module.
struct ModExtensionModule {
    bool initialized = false;            // the record was filled by ModInitExtensionModule
    ModHandle moduleHandle = nullptr;    // the module's own handle
    ModHandle resourceHandle = nullptr;  // where its resources are found (the module itself)
};

/// Fills the record for the module; answers false for a null handle (the load must fail).
MODULE_EXPORT bool ModInitExtensionModule(ModExtensionModule& record, ModHandle module);
/// Releases the record and unlinks every link made for it.
MODULE_EXPORT void ModTermExtensionModule(ModExtensionModule& record);

/// One entry of the chain of extension modules: makes a module's resources reachable.
class MODULE_EXPORT ModExtensionLink {
public:
    ModExtensionLink(const ModExtensionModule& record, bool systemModule);
    ModHandle GetModuleHandle() const { return moduleHandle_; }
    ModHandle GetResourceHandle() const { return resourceHandle_; }
    bool IsSystemModule() const { return systemModule_; }

private:
    ModHandle moduleHandle_;    // the linked module
    ModHandle resourceHandle_;  // where its resources are found
    bool systemModule_;         // a module of the platform itself
};

/// The state of the running program: its chain of linked extension modules.
class MODULE_EXPORT ModModuleState {
public:
    using Links = std::vector<std::unique_ptr<ModExtensionLink>>;

    /// Links a module into the chain; the chain owns the link.
    ModExtensionLink& Link(const ModExtensionModule& record, bool systemModule);
    /// Removes every link of the module.
    void Unlink(ModHandle module);
    /// The link of the module, or null.
    const ModExtensionLink* Find(ModHandle module) const;
    const Links& GetLinks() const { return links_; }

private:
    Links links_;  // linked modules, in order linked
};

/// The module state of the running program.
MODULE_EXPORT ModModuleState& ModGetModuleState();
