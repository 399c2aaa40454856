// Links libCorvaneC (-lCorvaneC): from the directory CORVANE_LIB_DIR names when it is set, else
// from the directories pkg-config gives for the module CorvaneC (CorvaneC.pc: the development
// package libcorvanelib-dev, or the Linux SDK archive's lib/pkgconfig on PKG_CONFIG_PATH); else
// the build stops, saying what to install or set.
use std::env;
use std::path::Path;
use std::process::Command;

fn main() {
    println!("cargo:rerun-if-env-changed=CORVANE_LIB_DIR");
    println!("cargo:rerun-if-env-changed=PKG_CONFIG_PATH");
    println!("cargo:rerun-if-env-changed=PKG_CONFIG");
    let windows = env::var("CARGO_CFG_TARGET_OS").map(|os| os == "windows").unwrap_or(false);
    if let Some(dir) = env::var_os("CORVANE_LIB_DIR") {
        let dir = dir.to_string_lossy().into_owned();
        let names: &[&str] = if windows {
            &["CorvaneC.lib", "libCorvaneC.dll.a", "CorvaneC.dll"]
        } else {
            &["libCorvaneC.so"]
        };
        if !names.iter().any(|name| Path::new(&dir).join(name).exists()) {
            stop(&format!("CORVANE_LIB_DIR={} holds no {}", dir, names.join(" or ")));
        }
        println!("cargo:rustc-link-search=native={}", dir);
        println!("cargo:root={}", dir);
    } else if let Some(dirs) = pkg_config_dirs() {
        // No -L at all when the library is in the system's own directories.
        for dir in dirs {
            println!("cargo:rustc-link-search=native={}", dir);
        }
    } else {
        stop("pkg-config knows no module CorvaneC");
    }
    println!("cargo:rustc-link-lib=dylib=CorvaneC");
    // dlsym, for the functions a library older than this crate may lack (in libc since glibc
    // 2.34, in libdl before).
    if env::var("CARGO_CFG_TARGET_OS").map(|os| os == "linux").unwrap_or(false) {
        println!("cargo:rustc-link-lib=dylib=dl");
    }
}

fn stop(why: &str) -> ! {
    eprintln!(
        "corvane: libCorvaneC was not found ({}). Either\n\
         - install the development package: apt install libcorvanelib-dev (CorvaneC.pc and\n\
           libCorvaneC.so; the game's players need libcorvane-c1 or the library beside the game),\n\
         - or unpack the Linux SDK archive (corvane-c-<version>-linux-x86_64.tar.gz, made by\n\
           scripts/make-linux-sdk.sh) and set PKG_CONFIG_PATH=<sdk>/lib/pkgconfig,\n\
         - or set CORVANE_LIB_DIR to the directory holding libCorvaneC.so (a build tree's capi/;\n\
           on Windows the one holding CorvaneC.lib or libCorvaneC.dll.a).\n\
         At run time the program loads libCorvaneC.so.1 (CorvaneC.dll on Windows) by the system's\n\
         rules: install it, put it beside the game with an $ORIGIN rpath, or set LD_LIBRARY_PATH.",
        why
    );
    std::process::exit(1);
}

// The -L directories of `pkg-config --libs-only-L CorvaneC`, or None without pkg-config or the
// module.
fn pkg_config_dirs() -> Option<Vec<String>> {
    let output = Command::new(env::var("PKG_CONFIG").unwrap_or_else(|_| "pkg-config".into()))
        .args(["--libs-only-L", "CorvaneC"])
        .output()
        .ok()?;
    if !output.status.success() {
        return None;
    }
    let text = String::from_utf8_lossy(&output.stdout).into_owned();
    Some(
        text.split_whitespace()
            .filter_map(|word| word.strip_prefix("-L").map(str::to_owned))
            .collect(),
    )
}
