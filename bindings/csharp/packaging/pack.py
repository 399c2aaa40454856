#!/usr/bin/env python3
"""The C# binding's packages, each in its ecosystem's layout:

  Corvane.<version>.nupkg             NuGet: lib/net45/Corvane.dll (built from Corvane.cs, for
                                      .NET Framework, mono and, by NuGet's fallback, .NET),
                                      runtimes/linux-x64/native/libCorvaneC.so,
                                      runtimes/win-x64/native/CorvaneC.dll
  com.corvane.corvanelib-<version>.tgz  Unity (UPM): package.json, Runtime/Corvane.asmdef
                                      (unsafe code allowed), Runtime/Corvane.cs,
                                      Runtime/Plugins/x86_64/ with both libraries, every file
                                      and folder with its .meta (each library's importer set to
                                      its platform, Linux or Windows, editor and player)
  corvane-godot-<version>.zip         Godot 4 (C#): addons/corvane/ with Corvane.cs, Corvane.props
                                      (unsafe code, the libraries copied beside the game) and
                                      native/linux-x64, native/win-x64

On Linux the library is libCorvaneC.so there: the name [DllImport("CorvaneC")] looks for in a
plugin or runtimes folder. Without a Windows DLL the packages hold Linux's alone, and say so.

Usage: pack.py OUTPUT_DIR VERSION CORVANE_DLL LINUX_LIBRARY [WINDOWS_DLL]
"""
import hashlib
import io
import json
import os
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(os.path.dirname(HERE), "Corvane.cs")
STAMP = (1980, 1, 1, 0, 0, 0)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write_zip(path, members):
    """members: (name, bytes, executable)"""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data, executable in sorted(members):
            entry = zipfile.ZipInfo(name, date_time=STAMP)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = (0o755 if executable else 0o644) << 16
            archive.writestr(entry, data)


def nupkg(out, version, assembly, libraries):
    files = [("lib/net45/Corvane.dll", read(assembly), False),
             ("README.md", read(os.path.join(os.path.dirname(HERE), "README.md")), False)]
    for rid, name, data in libraries:
        files.append(("runtimes/%s/native/%s" % (rid, name), data, True))
    nuspec = """<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd">
  <metadata>
    <id>Corvane</id>
    <version>%s</version>
    <authors>CorvaneLib</authors>
    <description>What machine a game runs on (desktop, laptop, Steam Deck, docked), through libCorvaneC, with the native library for %s.</description>
    <license type="expression">MIT</license>
    <readme>README.md</readme>
    <dependencies><group targetFramework=".NETFramework4.5" /></dependencies>
  </metadata>
</package>
""" % (version, " and ".join(rid for rid, _, _ in libraries))
    files.append(("Corvane.nuspec", nuspec.encode(), False))
    files.append(("[Content_Types].xml", b"""<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
  <Default Extension="nuspec" ContentType="application/octet" />
  <Default Extension="dll" ContentType="application/octet" />
  <Default Extension="so" ContentType="application/octet" />
  <Default Extension="md" ContentType="application/octet" />
</Types>
""", False))
    files.append(("_rels/.rels", b"""<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/Corvane.nuspec" Id="R0" />
</Relationships>
""", False))
    path = os.path.join(out, "Corvane.%s.nupkg" % version)
    write_zip(path, files)
    return path


def guid(name):
    """A fixed GUID per file of the package: the same in every build."""
    return hashlib.md5(("com.corvane.corvanelib/" + name).encode()).hexdigest()


def meta(name, importer):
    return ("fileFormatVersion: 2\nguid: %s\n%s" % (guid(name), importer)).encode()


# The importer of each kind of file; a native plugin's is plugin() below.
TAIL = "  externalObjects: {}\n  userData: \n  assetBundleName: \n  assetBundleVariant: \n"
FOLDER = "folderAsset: yes\nDefaultImporter:\n" + TAIL
SCRIPT = ("MonoImporter:\n  serializedVersion: 2\n  defaultReferences: []\n  executionOrder: 0\n"
          "  icon: {instanceID: 0}\n" + TAIL)
TEXT = "TextScriptImporter:\n" + TAIL
ASMDEF = "AssemblyDefinitionImporter:\n" + TAIL
MANIFEST = "PackageManifestImporter:\n" + TAIL


def plugin(os_name):
    """A native plugin's importer: the editor and the 64-bit player of `os_name` (Linux or
    Windows) only."""
    player = {"Linux": "Linux64", "Windows": "Win64"}[os_name]
    excluded = {"Linux64": 1, "OSXUniversal": 1, "Win": 1, "Win64": 1}
    excluded[player] = 0
    lines = ["PluginImporter:", "  externalObjects: {}", "  serializedVersion: 2", "  iconMap: {}",
             "  executionOrder: {}", "  defineConstraints: []", "  isPreloaded: 0",
             "  isOverridable: 0", "  isExplicitlyReferenced: 0", "  validateReferences: 1",
             "  platformData:", "  - first:", "      : Any", "    second:", "      enabled: 0",
             "      settings:", "        Exclude Editor: 0"]
    lines += ["        Exclude %s: %d" % (target, value)
              for target, value in sorted(excluded.items())]
    lines += ["  - first:", "      Any: ", "    second:", "      enabled: 0", "      settings: {}",
              "  - first:", "      Editor: Editor", "    second:", "      enabled: 1",
              "      settings:", "        CPU: x86_64", "        DefaultValueInitialized: true",
              "        OS: %s" % os_name]
    for target in sorted(excluded):
        enabled = target == player
        lines += ["  - first:", "      Standalone: %s" % target, "    second:",
                  "      enabled: %d" % enabled, "      settings:",
                  "        CPU: %s" % ("x86_64" if enabled else "None")]
    lines += ["  userData: ", "  assetBundleName: ", "  assetBundleVariant: ", ""]
    return "\n".join(lines)


def upm(out, version, libraries):
    manifest = {
        "name": "com.corvane.corvanelib",
        "version": version,
        "displayName": "Corvane",
        "description": "What machine a game runs on (desktop, laptop, Steam Deck, docked), "
                       "through libCorvaneC.",
        "unity": "2019.4",
        "license": "MIT",
    }
    asmdef = {"name": "Corvane", "references": [], "includePlatforms": [], "excludePlatforms": [],
              "allowUnsafeCode": True, "overrideReferences": False, "precompiledReferences": [],
              "autoReferenced": True, "defineConstraints": [], "versionDefines": [],
              "noEngineReferences": True}
    files = {
        "package.json": (json.dumps(manifest, indent=2) + "\n").encode(),
        "README.md": read(os.path.join(os.path.dirname(HERE), "README.md")),
        "Runtime/Corvane.asmdef": (json.dumps(asmdef, indent=2) + "\n").encode(),
        "Runtime/Corvane.cs": read(SOURCE),
    }
    importers = {"package.json": MANIFEST, "README.md": TEXT, "Runtime/Corvane.asmdef": ASMDEF,
                 "Runtime/Corvane.cs": SCRIPT}
    for rid, name, data in libraries:
        files["Runtime/Plugins/x86_64/" + name] = data
        system = "Linux" if rid.startswith("linux") else "Windows"
        importers["Runtime/Plugins/x86_64/" + name] = plugin(system)
    for folder in ("Runtime", "Runtime/Plugins", "Runtime/Plugins/x86_64"):
        importers[folder] = FOLDER
    path = os.path.join(out, "com.corvane.corvanelib-%s.tgz" % version)
    with tarfile.open(path, "w:gz") as archive:
        entries = [(name, data) for name, data in files.items()]
        entries += [(name + ".meta", meta(name, importer))
                    for name, importer in importers.items()]
        for name, data in sorted(entries):
            info = tarfile.TarInfo("package/" + name)
            info.size = len(data)
            info.mode = 0o755 if name.endswith((".so", ".dll")) else 0o644
            archive.addfile(info, io.BytesIO(data))
    return path


def godot(out, version, libraries):
    base = "addons/corvane/"
    items = []
    for rid, name, _ in libraries:
        file = "$(MSBuildThisFileDirectory)native/%s/%s" % (rid, name)
        items.append('    <None Include="%s" Link="%s" CopyToOutputDirectory="PreserveNewest" '
                     'CopyToPublishDirectory="PreserveNewest" />' % (file, name))
    props = """<Project>
  <!-- Import from the game's .csproj: <Import Project="addons/corvane/Corvane.props" />.
       Corvane.cs needs unsafe code; the libraries go beside the game's assemblies, where
       [DllImport("CorvaneC")] finds them (libCorvaneC.so on Linux, CorvaneC.dll on Windows). -->
  <PropertyGroup>
    <AllowUnsafeBlocks>true</AllowUnsafeBlocks>
  </PropertyGroup>
  <ItemGroup>
%s
  </ItemGroup>
</Project>
""" % "\n".join(items)
    files = [(base + "Corvane.cs", read(SOURCE), False),
             (base + "Corvane.props", props.encode(), False),
             (base + "README.md", read(os.path.join(os.path.dirname(HERE), "README.md")), False)]
    files += [(base + "native/%s/%s" % (rid, name), data, True) for rid, name, data in libraries]
    path = os.path.join(out, "corvane-godot-%s.zip" % version)
    write_zip(path, files)
    return path


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    out, version, assembly, linux = sys.argv[1:5]
    libraries = [("linux-x64", "libCorvaneC.so", read(linux))]
    if len(sys.argv) == 6:
        libraries.append(("win-x64", "CorvaneC.dll", read(sys.argv[5])))
    else:
        print("pack.py: no Windows DLL given: the packages hold the Linux library alone")
    for path in (nupkg(out, version, assembly, libraries), upm(out, version, libraries),
                 godot(out, version, libraries)):
        print(path)


if __name__ == "__main__":
    main()
