// The MinGW-w64 runtime's start-up code calls _pei386_runtime_relocator() to
// patch the pseudo-relocations of data imported without dllimport; its own
// one unprotects the pages it patches with VirtualProtect, an import that
// anti-cheat allow-lists question. The DLL is linked with
// --disable-runtime-pseudo-reloc, so that the linker refuses any such
// import and the list is always empty: this one, found before the runtime's,
// has nothing to do.
extern "C" void _pei386_runtime_relocator() {}
