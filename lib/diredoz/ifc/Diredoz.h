// The module's entry functions: initialisation by the host, and the module's identity.
#pragma once

#include "diredoz/diredoz_export.h"

#include "diredoz/module/ModModule.h"

/// The module's version record: its name first, then its version fields.
struct DiredozVersionInfo {
    const char* moduleName;   // "diredoz"
    const char* fileVersion;  // version texts, empty
    const char* productVersion;
    int major;  // version numbers, zero
    int minor;
    int patch;
    int build;
};

/// Initialises the module for one more user; the first call records the product's build
/// identity with the system services. Answers 0 for success.
DIREDOZ_EXPORT int DiredozInit(ModHandle module);
/// Ends one user's initialisation.
DIREDOZ_EXPORT void DiredozExit();
/// Initialises the libraries the module uses; there are none to set up. Answers 0.
DIREDOZ_EXPORT int DiredozInitLibraries();
/// Makes the module's resources reachable by the host: links the module into the program's
/// chain of extension modules, once.
DIREDOZ_EXPORT void DiredozInitExtensionDLL();
DIREDOZ_EXPORT DiredozVersionInfo DiredozGetVersionInfo();
/// The handle given to the last DiredozInit.
DIREDOZ_EXPORT ModHandle DiredozGetModuleHandle();
/// Where the module's resources are found: the module's own handle.
DIREDOZ_EXPORT ModHandle DiredozGetResourceHandle();
/// Number of DiredozInit calls not yet matched by DiredozExit.
DIREDOZ_EXPORT int DiredozGetInitCount();
