// Module handles from the dynamic loader, extension-module records and the chain of links.
#include "ModModule.h"

#include <algorithm>
#include <dlfcn.h>

ModHandle ModHandleOf(const void* address) {
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object; a null address is turned away
    // before the call.
    if (address == nullptr || dladdr(address, &info) == 0) {
        return nullptr;
    }
    // dli_fbase is the load base of the object holding the address.
    return info.dli_fbase;
}

// A null handle leaves the record untouched.
bool ModInitExtensionModule(ModExtensionModule& record, ModHandle module) {
    if (module == nullptr) {
        return false;
    }
    record.moduleHandle = module;
    record.resourceHandle = module;
    record.initialized = true;
    return true;
}

// Only an initialized record has links to remove; resetting it afterwards makes a second call do
// nothing.
void ModTermExtensionModule(ModExtensionModule& record) {
    if (record.initialized) {
        ModGetModuleState().Unlink(record.moduleHandle);
    }
    record = ModExtensionModule();
}

ModExtensionLink::ModExtensionLink(const ModExtensionModule& record, bool systemModule)
    : moduleHandle_(record.moduleHandle), resourceHandle_(record.resourceHandle),
      systemModule_(systemModule) {}

ModExtensionLink& ModModuleState::Link(const ModExtensionModule& record, bool systemModule) {
    // Nothing stops a module from being linked twice; Unlink removes every copy. The returned
    // reference stays valid until the link is unlinked, because each link lives on the heap.
    links_.push_back(std::make_unique<ModExtensionLink>(record, systemModule));
    return *links_.back();
}

void ModModuleState::Unlink(ModHandle module) {
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [module](const std::unique_ptr<ModExtensionLink>& link) {
                                    return link->GetModuleHandle() == module;
                                }),
                 links_.end());
}

// With duplicate links, the first one linked is returned.
const ModExtensionLink* ModModuleState::Find(ModHandle module) const {
    for (const auto& link : links_) {
        if (link->GetModuleHandle() == module) {
            return link.get();
        }
    }
    return nullptr;
}

ModModuleState& ModGetModuleState() {
    // Never destroyed: modules unlink themselves from their unload hooks, which the loader runs
    // after the static destructors of every module.
    static ModModuleState* const state = new ModModuleState();
    return *state;
}
