// Links libCorvaneC (-lCorvaneC): from the directory CORVANE_LIB_DIR names, else from the
// directories pkg-config gives for the module CorvaneC, else from the system's library path.
use std::env;
use std::process::Command;

fn main() {
    println!("cargo:rerun-if-env-changed=CORVANE_LIB_DIR");
    println!("cargo:rerun-if-env-changed=PKG_CONFIG_PATH");
    if let Some(dir) = env::var_os("CORVANE_LIB_DIR") {
        println!("cargo:rustc-link-search=native={}", dir.to_string_lossy());
        println!("cargo:root={}", dir.to_string_lossy());
    } else if let Some(dirs) = pkg_config_dirs() {
        for dir in dirs {
            println!("cargo:rustc-link-search=native={}", dir);
        }
    }
    println!("cargo:rustc-link-lib=dylib=CorvaneC");
    // dlsym, for the functions a library older than this crate may lack (in libc since glibc
    // 2.34, in libdl before).
    if env::var("CARGO_CFG_TARGET_OS").map(|os| os == "linux").unwrap_or(false) {
        println!("cargo:rustc-link-lib=dylib=dl");
    }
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
