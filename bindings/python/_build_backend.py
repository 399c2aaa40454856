"""The build backend of the corvane package (PEP 517 and PEP 660), standard library only.

It writes a wheel of the corvane/ folder: its modules, py.typed, and the C library when it was
copied there, found beside the package at run time. With the library the wheel is for its
platform only: libCorvaneC.so.1 (one self-contained file needing glibc 2.17) makes a
manylinux2014_x86_64 wheel, CorvaneC.dll a win_amd64 one; without it, a py3-none-any wheel that
finds the system's library.
"""
import base64
import hashlib
import os
import re
import tarfile
import zipfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_PACKAGE = "corvane"


def _project():
    with open(os.path.join(_HERE, "pyproject.toml"), encoding="utf-8") as file:
        text = file.read()
    fields = {}
    for key in ("name", "version", "description", "requires-python"):
        match = re.search(r'^%s\s*=\s*"([^"]*)"' % re.escape(key), text, re.MULTILINE)
        fields[key] = match.group(1)
    return fields


def _metadata(project):
    return ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nRequires-Python: %s\n"
            "License: MIT\n" % (project["name"], project["version"], project["description"],
                                project["requires-python"]))


def _dist_info(project):
    return "%s-%s.dist-info" % (project["name"], project["version"])


# The platform tag of a wheel holding each library.
_PLATFORMS = {"libCorvaneC.so.1": "manylinux2014_x86_64", "CorvaneC.dll": "win_amd64"}


def _platform():
    """The platform tag of the library in corvane/, or "any"."""
    folder = os.path.join(_HERE, _PACKAGE)
    present = [name for name in _PLATFORMS if os.path.isfile(os.path.join(folder, name))]
    if len(present) > 1:
        raise RuntimeError("corvane/ holds %s: a wheel holds one platform's library"
                           % " and ".join(present))
    return _PLATFORMS[present[0]] if present else "any"


def _wheel_name(project, platform):
    return "%s-%s-py3-none-%s.whl" % (project["name"], project["version"], platform)


def _package_files():
    folder = os.path.join(_HERE, _PACKAGE)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        if name.endswith((".py", ".pyi")) or name == "py.typed" or name in _PLATFORMS:
            yield path, "%s/%s" % (_PACKAGE, name)


def _write_wheel(wheel_directory, members, platform="any"):
    """members: (archive name, bytes); the dist-info files and RECORD are added."""
    project = _project()
    info = _dist_info(project)
    wheel_file = ("Wheel-Version: 1.0\nGenerator: corvane _build_backend\nRoot-Is-Purelib: %s\n"
                  "Tag: py3-none-%s\n" % ("true" if platform == "any" else "false", platform))
    members = list(members) + [
        (info + "/METADATA", _metadata(project).encode()),
        (info + "/WHEEL", wheel_file.encode()),
    ]
    record = []
    path = os.path.join(wheel_directory, _wheel_name(project, platform))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in members:
            # The library keeps its execute bit; every member the same time, for reproducibility.
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = (0o755 if name.endswith(tuple(_PLATFORMS)) else 0o644) << 16
            wheel.writestr(entry, data)
            digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
            record.append("%s,sha256=%s,%d" % (name, digest.decode(), len(data)))
        record.append(info + "/RECORD,,")
        wheel.writestr(info + "/RECORD", "\n".join(record) + "\n")
    return os.path.basename(path)


def _read(path):
    with open(path, "rb") as file:
        return file.read()


def get_requires_for_build_wheel(config_settings=None):
    return []


get_requires_for_build_sdist = get_requires_for_build_wheel
get_requires_for_build_editable = get_requires_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _write_wheel(wheel_directory, [(name, _read(path)) for path, name in _package_files()],
                        _platform())


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # A path file that puts this folder on sys.path: edits show at once.
    return _write_wheel(wheel_directory, [("corvane_editable.pth", (_HERE + "\n").encode())])


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    base = "%s-%s" % (project["name"], project["version"])
    path = os.path.join(sdist_directory, base + ".tar.gz")
    with tarfile.open(path, "w:gz") as sdist:
        for name in ("pyproject.toml", "_build_backend.py", "README.md"):
            if os.path.exists(os.path.join(_HERE, name)):
                sdist.add(os.path.join(_HERE, name), base + "/" + name)
        for source, name in _package_files():
            sdist.add(source, base + "/" + name)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = _metadata(project).encode()
        info.size = len(data)
        import io
        sdist.addfile(info, io.BytesIO(data))
    return os.path.basename(path)
