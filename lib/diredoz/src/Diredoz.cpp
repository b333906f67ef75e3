// The module's entry functions and its load and unload hooks.
#include "Diredoz.h"

#include "QelAssert.h"
#include "SysBuildIdentity.h"

namespace {

int initCount = 0;                   // DiredozInit calls not yet matched by DiredozExit
ModHandle moduleHandle = nullptr;    // handle given to the last DiredozInit
ModExtensionModule extensionRecord;  // this module as an extension module

void RecordBuildIdentity() {
    SysSetProgramName("Diredoz");
    SysSetBuildView("main");
    SysSetBuildYear(DIREDOZ_BUILD_YEAR);
    SysSetMajorVersion(DIREDOZ_VERSION_MAJOR);
    SysSetMinorVersion(DIREDOZ_VERSION_MINOR);
    SysSetPatchVersion(DIREDOZ_VERSION_PATCH);
    SysSetCaptureNumber(0);
    SysSetBuildNumber(0);
    SysSetExternalReleaseName("Diredoz " DIREDOZ_VERSION_TEXT);
    SysSetReleaseNameWithNumber("diredoz-" DIREDOZ_VERSION_TEXT);
}

/// Load hook: records the module as an extension module and initialises it; a module whose
/// record cannot be made is reported and left uninitialised.
__attribute__((constructor)) void DiredozOnLoad() {
    const ModHandle self = ModHandleOf(reinterpret_cast<const void*>(&DiredozOnLoad));
    if (!ModInitExtensionModule(extensionRecord, self)) {
        QEL_REPORT();
        return;
    }
    DiredozInit(self);
}

/// Unload hook: releases the extension record, then ends the load's initialisation.
__attribute__((destructor)) void DiredozOnUnload() {
    const bool loaded = extensionRecord.initialized;
    ModTermExtensionModule(extensionRecord);
    if (loaded) {
        DiredozExit();
    }
}

}  // namespace

int DiredozInit(ModHandle module) {
    moduleHandle = module;
    if (initCount++ == 0) {
        RecordBuildIdentity();
    }
    return 0;
}

void DiredozExit() {
    if (initCount > 0) {
        --initCount;
    }
}

int DiredozInitLibraries() {
    return 0;
}

void DiredozInitExtensionDLL() {
    ModModuleState& state = ModGetModuleState();
    if (state.Find(extensionRecord.moduleHandle) != nullptr) {
        return;
    }
    state.Link(extensionRecord, false);
}

DiredozVersionInfo DiredozGetVersionInfo() {
    return {"diredoz", "", "", 0, 0, 0, 0};
}

ModHandle DiredozGetModuleHandle() {
    return moduleHandle;
}

ModHandle DiredozGetResourceHandle() {
    return extensionRecord.moduleHandle;
}

int DiredozGetInitCount() {
    return initCount;
}
