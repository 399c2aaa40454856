// CorvaneLib for C#: what machine a game runs on (desktop, laptop, Steam Deck), whether the Deck is
// docked, its battery, processor, OS release and hardware, through libCorvaneC (libCorvaneC.so or
// libCorvaneC.so.1 on Linux, CorvaneC.dll on Windows and under Proton). One file for a Unity or
// Godot project, .NET Standard 2.0 or Mono, no dependency; it needs unsafe code allowed (Unity: Player settings,
// "Allow 'unsafe' code"; Godot and other projects: <AllowUnsafeBlocks>true</AllowUnsafeBlocks>).
//
//     if (!Cv.Init()) return;                          // once, before other threads ask
//     if (Cv.GetDevice().Device == DeviceKind.SteamDeck) UseLayout(Cv.IsDocked());
//
// Every call may run on any thread once Init() has returned. A query without an answer throws
// CorvaneException, whose Status names why; a function missing from an older library throws it
// with Status.NotInLibrary. Text fields are strings decoded as UTF-8; a text the library cut to
// fit its field comes back cut, as C fills it, and the record says so (Truncated). The interop structs are blittable: a call passes a
// pointer to a struct on the stack, nothing is marshalled.
using System;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace Corvane {

public enum Platform { Unknown = 0, Other = 1, Linux = 2 }

public enum DeviceKind { Unknown = 0, Desktop = 1, Laptop = 2, SteamDeck = 4 }

public enum SteamDeckModel {
    None = 0,
    Unknown = 1,
    Apu0405 = 2,  // LCD model
    Apu0932 = 3   // OLED model
}

public enum FormFactor { Unknown = 0, Desktop = 1, Laptop = 2, Handheld = 3, Console = 4 }

public enum PanelOrientation { None = -1, Normal = 0, BottomUp = 1, LeftUp = 2, RightUp = 3 }

// Whose button labels a controller carries: the prompts to show.
public enum PadFamily { None = 0, Generic = 1, Xbox = 2, PlayStation = 3, Nintendo = 4, Steam = 5 }

public enum ControllerBus { Other = 0, Usb = 1, Bluetooth = 2 }

public enum ConsoleStream { Out = 1, Err = 2 }

// The C statuses, and NotInLibrary (not a C value) for a function an older library lacks.
public enum Status {
    Ok = 0,
    NotInitialised = 1,
    Unavailable = 2,
    BadArgument = 3,
    Truncated = 4,
    NotInLibrary = -1
}

public sealed class CorvaneException : Exception {
    public Status Status { get; }
    public string Function { get; }

    public CorvaneException(Status status, string function)
        : base(function + ": " + CName(status) + ": " + Describe(status)) {
        Status = status;
        Function = function;
    }

    static string CName(Status status) {
        switch (status) {
            case Status.NotInitialised: return "CV_NOT_INITIALISED";
            case Status.Unavailable: return "CV_UNAVAILABLE";
            case Status.BadArgument: return "CV_BAD_ARGUMENT";
            case Status.NotInLibrary: return "CV_NOT_IN_LIBRARY";
            default: return "status " + (int)status;
        }
    }

    static string Describe(Status status) {
        switch (status) {
            case Status.NotInitialised: return "Cv.Init() has not been called";
            case Status.Unavailable: return "the library could not answer";
            case Status.BadArgument: return "a null pointer or a too-small size";
            case Status.NotInLibrary: return "not available in this library";
            default: return "no answer";
        }
    }
}

public struct DeviceInfo {
    public Platform Platform { get; internal set; }
    public DeviceKind Device { get; internal set; }
    public SteamDeckModel SteamDeckModel { get; internal set; }
}

public struct BatteryInfo {
    public bool HasBattery { get; internal set; }
    public bool IsConnectedToAc { get; internal set; }
    public int BatteryPercent { get; internal set; }
}

public struct CpuInfo {
    public string VendorId { get; internal set; }
    public string ModelName { get; internal set; }
    public int PhysicalCores { get; internal set; }
    public int LogicalCores { get; internal set; }
    public int FlagCount { get; internal set; }
    public bool Truncated { get; internal set; }  // a text was cut to fit its field
}

public struct OsInfo {
    public string Name { get; internal set; }
    public int Version { get; internal set; }
    public string Id { get; internal set; }
    public string VersionId { get; internal set; }
    public string VersionCodename { get; internal set; }
    public string PrettyName { get; internal set; }
    public string VariantId { get; internal set; }
    public bool Truncated { get; internal set; }  // a text was cut to fit its field
}

public struct DockSignals {
    public bool Charging { get; internal set; }
    public int ChargingWeight { get; internal set; }
    public bool ExternalMonitor { get; internal set; }
    public int ExternalMonitorWeight { get; internal set; }
    public bool NonNativeResolution { get; internal set; }
    public int NonNativeResolutionWeight { get; internal set; }
    public bool Keyboard { get; internal set; }
    public int KeyboardWeight { get; internal set; }
    public bool Mouse { get; internal set; }
    public int MouseWeight { get; internal set; }
    public bool ExternalController { get; internal set; }
    public int ExternalControllerWeight { get; internal set; }
    public int Score { get; internal set; }
    public int Threshold { get; internal set; }
    // What Cv.IsDocked() would answer on this reading; null from a library whose dock signals are
    // of their first version, which does not fill it.
    public bool? Docked { get; internal set; }
}

public struct HardwareInfo {
    public FormFactor FormFactor { get; internal set; }
    public bool Known { get; internal set; }
    public string Vendor { get; internal set; }
    public string Model { get; internal set; }
    public int ControllerVendorId { get; internal set; }
    public int ControllerProductId { get; internal set; }
    public int PanelWidth { get; internal set; }
    public int PanelHeight { get; internal set; }
    public PanelOrientation PanelOrientation { get; internal set; }
    public int PanelRefreshHz { get; internal set; }
    public int PanelWidthMm { get; internal set; }
    public int PanelHeightMm { get; internal set; }
    public bool Docked { get; internal set; }
    public bool Truncated { get; internal set; }  // a firmware name was cut to fit its field
}

public struct ControllerInfo {
    public int VendorId { get; internal set; }
    public int ProductId { get; internal set; }
    public PadFamily Family { get; internal set; }
    public ControllerBus Bus { get; internal set; }
    public bool BuiltIn { get; internal set; }  // the machine's own controller
}

public struct ControllersInfo {
    public const int MaxControllers = 8;
    public int Count { get; internal set; }  // physical game controllers seen; the first 8 are listed
    // The last external controller's family, else the built-in one's, else None.
    public PadFamily Prompts { get; internal set; }
    public ControllerInfo[] Controllers { get; internal set; }
}

// IL2CPP (Unity) compiles a native callback only from a static method carrying an attribute of
// this name; Mono and .NET ignore it.
[AttributeUsage(AttributeTargets.Method)]
sealed class MonoPInvokeCallbackAttribute : Attribute {
    public MonoPInvokeCallbackAttribute(Type type) {}
}

public static unsafe class Cv {
    // The structs of corvane.h (no padding on x86-64 Linux and Windows x64). `size` is set here.
    [StructLayout(LayoutKind.Sequential)]
    internal struct CDevice { public uint size; public int platform, device, steam_deck_model; }

    [StructLayout(LayoutKind.Sequential)]
    internal struct CBattery { public uint size; public int has_battery, is_connected_to_ac, battery_percent; }

    [StructLayout(LayoutKind.Sequential)]
    internal struct CCpu {
        public uint size;
        public int physical_cores, logical_cores, flag_count;
        public fixed byte vendor_id[64];
        public fixed byte model_name[128];
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct COs {
        public uint size;
        public int version;
        public fixed byte name[128];
        public fixed byte id[64];
        public fixed byte version_id[64];
        public fixed byte version_codename[64];
        public fixed byte pretty_name[128];
        public fixed byte variant_id[64];
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct CDockSignals {
        public uint size;
        public int charging, charging_weight, external_monitor, external_monitor_weight;
        public int non_native_resolution, non_native_resolution_weight, keyboard, keyboard_weight;
        public int mouse, mouse_weight, external_controller, external_controller_weight;
        public int score, threshold;
        public int docked;  // version 2: a library of version 1 leaves it 0
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct CHardware {
        public uint size;
        public int form_factor, known;
        public fixed byte vendor[64];
        public fixed byte model[64];
        public int controller_vendor_id, controller_product_id;
        public int panel_width, panel_height, panel_orientation, panel_refresh_hz;
        public int panel_width_mm, panel_height_mm, docked;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct CControllers {
        public uint size;
        public int count, prompts;
        // 8 cv_controller: vendor_id, product_id, family, bus, built_in each.
        public fixed int controllers[8 * 5];
    }

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    internal delegate void NativeSink(IntPtr context, int stream, byte* text, UIntPtr size);

    // The library by the names each runtime looks for: "CorvaneC" is CorvaneC.dll on Windows and
    // under Proton, libCorvaneC.so on Linux (a Unity plugin, a NuGet package's runtimes/ folder, a
    // game's own folder); where no file has that name, libCorvaneC.so.1, the name the system's
    // package (libcorvane-c1) and the Linux SDK archive give it. The name is chosen once, at the
    // first call.
    const string Library = "CorvaneC";
    const string Soname = "libCorvaneC.so.1";
    static bool bySoname;

    internal static class ByName {
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_init();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern byte* cv_version();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_linux();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_wine();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_docked();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_device(CDevice* device);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_battery(CBattery* battery);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_cpu(CCpu* cpu);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_os(COs* os);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_dock_signals(CDockSignals* signals);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_hardware(CHardware* hardware);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_controllers(CControllers* controllers);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_cpu_has_flag(byte* flag);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern UIntPtr cv_cpu_flags(byte* buffer, UIntPtr size);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern UIntPtr cv_machine_report(byte* buffer, UIntPtr size);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern void cv_set_console_sink(NativeSink sink, IntPtr context);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_open(IntPtr* watch);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_fd(IntPtr watch);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_check(IntPtr watch, CDockSignals* signals, int* changed);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)] public static extern void cv_watch_close(IntPtr watch);
    }

    internal static class BySoname {
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_init();
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern byte* cv_version();
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_linux();
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_wine();
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_is_docked();
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_device(CDevice* device);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_battery(CBattery* battery);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_cpu(CCpu* cpu);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_os(COs* os);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_dock_signals(CDockSignals* signals);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_hardware(CHardware* hardware);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_get_controllers(CControllers* controllers);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_cpu_has_flag(byte* flag);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern UIntPtr cv_cpu_flags(byte* buffer, UIntPtr size);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern UIntPtr cv_machine_report(byte* buffer, UIntPtr size);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern void cv_set_console_sink(NativeSink sink, IntPtr context);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_open(IntPtr* watch);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_fd(IntPtr watch);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern int cv_watch_check(IntPtr watch, CDockSignals* signals, int* changed);
        [DllImport(Soname, CallingConvention = CallingConvention.Cdecl)] public static extern void cv_watch_close(IntPtr watch);
    }

    internal static class Native {
        public static int cv_init() { return bySoname ? BySoname.cv_init() : ByName.cv_init(); }
        public static byte* cv_version() { return bySoname ? BySoname.cv_version() : ByName.cv_version(); }
        public static int cv_is_linux() { return bySoname ? BySoname.cv_is_linux() : ByName.cv_is_linux(); }
        public static int cv_is_wine() { return bySoname ? BySoname.cv_is_wine() : ByName.cv_is_wine(); }
        public static int cv_is_docked() { return bySoname ? BySoname.cv_is_docked() : ByName.cv_is_docked(); }
        public static int cv_get_device(CDevice* device) { return bySoname ? BySoname.cv_get_device(device) : ByName.cv_get_device(device); }
        public static int cv_get_battery(CBattery* battery) { return bySoname ? BySoname.cv_get_battery(battery) : ByName.cv_get_battery(battery); }
        public static int cv_get_cpu(CCpu* cpu) { return bySoname ? BySoname.cv_get_cpu(cpu) : ByName.cv_get_cpu(cpu); }
        public static int cv_get_os(COs* os) { return bySoname ? BySoname.cv_get_os(os) : ByName.cv_get_os(os); }
        public static int cv_get_dock_signals(CDockSignals* signals) { return bySoname ? BySoname.cv_get_dock_signals(signals) : ByName.cv_get_dock_signals(signals); }
        public static int cv_get_hardware(CHardware* hardware) { return bySoname ? BySoname.cv_get_hardware(hardware) : ByName.cv_get_hardware(hardware); }
        public static int cv_get_controllers(CControllers* controllers) { return bySoname ? BySoname.cv_get_controllers(controllers) : ByName.cv_get_controllers(controllers); }
        public static int cv_cpu_has_flag(byte* flag) { return bySoname ? BySoname.cv_cpu_has_flag(flag) : ByName.cv_cpu_has_flag(flag); }
        public static UIntPtr cv_cpu_flags(byte* buffer, UIntPtr size) { return bySoname ? BySoname.cv_cpu_flags(buffer, size) : ByName.cv_cpu_flags(buffer, size); }
        public static UIntPtr cv_machine_report(byte* buffer, UIntPtr size) { return bySoname ? BySoname.cv_machine_report(buffer, size) : ByName.cv_machine_report(buffer, size); }
        public static void cv_set_console_sink(NativeSink sink, IntPtr context) { if (bySoname) BySoname.cv_set_console_sink(sink, context); else ByName.cv_set_console_sink(sink, context); }
        public static int cv_watch_open(IntPtr* watch) { return bySoname ? BySoname.cv_watch_open(watch) : ByName.cv_watch_open(watch); }
        public static int cv_watch_fd(IntPtr watch) { return bySoname ? BySoname.cv_watch_fd(watch) : ByName.cv_watch_fd(watch); }
        public static int cv_watch_check(IntPtr watch, CDockSignals* signals, int* changed) { return bySoname ? BySoname.cv_watch_check(watch, signals, changed) : ByName.cv_watch_check(watch, signals, changed); }
        public static void cv_watch_close(IntPtr watch) { if (bySoname) BySoname.cv_watch_close(watch); else ByName.cv_watch_close(watch); }
    }

    static volatile bool loaded;
    static string version;

    // The first call finds the library, or throws a DllNotFoundException that says where it looked.
    internal static void Load() {
        if (loaded) return;
        try {
            version = Utf8(ByName.cv_version(), int.MaxValue);
        } catch (DllNotFoundException byName) {
            if (Environment.OSVersion.Platform != PlatformID.Unix) throw NotFound(byName);
            try {
                version = Utf8(BySoname.cv_version(), int.MaxValue);
                bySoname = true;
            } catch (DllNotFoundException) {
                throw NotFound(byName);
            }
        }
        loaded = true;
    }

    static DllNotFoundException NotFound(DllNotFoundException e) {
        return new DllNotFoundException(
            "CorvaneC could not be loaded: looked for libCorvaneC.so, then libCorvaneC.so.1 (Linux), " +
            "or CorvaneC.dll (Windows, Proton) beside the program or in the game's plugin folder, " +
            "then on the system's library path (LD_LIBRARY_PATH, PATH): " + e.Message, e);
    }

    static string Utf8(byte* text, int capacity) {
        if (text == null) return "";
        int length = 0;
        while (length < capacity && text[length] != 0) ++length;
        return Encoding.UTF8.GetString(text, length);
    }

    // True for CV_TRUNCATED, which filled every field, with a text cut as C cuts it.
    static bool Check(int status, string function) {
        if (status != (int)Status.Ok && status != (int)Status.Truncated) {
            throw new CorvaneException((Status)status, function);
        }
        return status == (int)Status.Truncated;
    }

    static int initStatus = (int)Status.NotInitialised;

    // Sets the library up (it prints "Corvane V<version> ready"): true on CV_OK; InitStatus says
    // why not.
    public static bool Init() {
        Load();
        int status = Native.cv_init();
        Volatile.Write(ref initStatus, status);
        return status == (int)Status.Ok;
    }

    // The status of the last Init(): NotInitialised before the first.
    public static Status InitStatus { get { return (Status)Volatile.Read(ref initStatus); } }

    // The library's version, e.g. "2.1.2"; needs no Init().
    public static string Version() {
        Load();
        return version;
    }

    public static bool IsLinux() { Load(); return Native.cv_is_linux() == 1; }
    public static bool IsWine() { Load(); return Native.cv_is_wine() == 1; }
    public static bool IsDocked() { Load(); return Native.cv_is_docked() == 1; }

    public static DeviceInfo GetDevice() {
        Load();
        CDevice c = new CDevice { size = (uint)sizeof(CDevice) };
        Check(Native.cv_get_device(&c), "cv_get_device");
        return new DeviceInfo { Platform = (Platform)c.platform, Device = (DeviceKind)c.device,
                                SteamDeckModel = (SteamDeckModel)c.steam_deck_model };
    }

    public static BatteryInfo GetBattery() {
        Load();
        CBattery c = new CBattery { size = (uint)sizeof(CBattery) };
        Check(Native.cv_get_battery(&c), "cv_get_battery");
        return new BatteryInfo { HasBattery = c.has_battery == 1,
                                 IsConnectedToAc = c.is_connected_to_ac == 1,
                                 BatteryPercent = c.battery_percent };
    }

    public static CpuInfo GetCpu() {
        Load();
        CCpu c = new CCpu { size = (uint)sizeof(CCpu) };
        bool truncated = Check(Native.cv_get_cpu(&c), "cv_get_cpu");
        return new CpuInfo { VendorId = Utf8(c.vendor_id, 64), ModelName = Utf8(c.model_name, 128),
                             PhysicalCores = c.physical_cores, LogicalCores = c.logical_cores,
                             FlagCount = c.flag_count, Truncated = truncated };
    }

    public static OsInfo GetOs() {
        Load();
        COs c = new COs { size = (uint)sizeof(COs) };
        bool truncated = Check(Native.cv_get_os(&c), "cv_get_os");
        return new OsInfo { Name = Utf8(c.name, 128), Version = c.version, Id = Utf8(c.id, 64),
                            VersionId = Utf8(c.version_id, 64),
                            VersionCodename = Utf8(c.version_codename, 64),
                            PrettyName = Utf8(c.pretty_name, 128), VariantId = Utf8(c.variant_id, 64),
                            Truncated = truncated };
    }

    internal static DockSignals Signals(ref CDockSignals c) {
        return new DockSignals {
            Charging = c.charging == 1, ChargingWeight = c.charging_weight,
            ExternalMonitor = c.external_monitor == 1, ExternalMonitorWeight = c.external_monitor_weight,
            NonNativeResolution = c.non_native_resolution == 1,
            NonNativeResolutionWeight = c.non_native_resolution_weight,
            Keyboard = c.keyboard == 1, KeyboardWeight = c.keyboard_weight,
            Mouse = c.mouse == 1, MouseWeight = c.mouse_weight,
            ExternalController = c.external_controller == 1,
            ExternalControllerWeight = c.external_controller_weight,
            Score = c.score, Threshold = c.threshold,
            // A library of the struct's first version gives back its smaller size.
            Docked = c.size >= (uint)sizeof(CDockSignals) ? c.docked == 1 : (bool?)null };
    }

    // The dock score's criteria, read now, silently.
    public static DockSignals GetDockSignals() {
        Load();
        CDockSignals c = new CDockSignals { size = (uint)sizeof(CDockSignals) };
        Check(Native.cv_get_dock_signals(&c), "cv_get_dock_signals");
        return Signals(ref c);
    }

    // The hardware record; Status.NotInLibrary from a library older than cv_get_hardware().
    public static HardwareInfo GetHardware() {
        Load();
        CHardware c = new CHardware { size = (uint)sizeof(CHardware) };
        int status;
        try {
            status = Native.cv_get_hardware(&c);
        } catch (EntryPointNotFoundException) {
            throw new CorvaneException(Status.NotInLibrary, "cv_get_hardware");
        }
        bool truncated = Check(status, "cv_get_hardware");
        return new HardwareInfo {
            Truncated = truncated,
            FormFactor = (FormFactor)c.form_factor, Known = c.known == 1,
            Vendor = Utf8(c.vendor, 64), Model = Utf8(c.model, 64),
            ControllerVendorId = c.controller_vendor_id, ControllerProductId = c.controller_product_id,
            PanelWidth = c.panel_width, PanelHeight = c.panel_height,
            PanelOrientation = (PanelOrientation)c.panel_orientation,
            PanelRefreshHz = c.panel_refresh_hz, PanelWidthMm = c.panel_width_mm,
            PanelHeightMm = c.panel_height_mm, Docked = c.docked == 1 };
    }

    // The game controllers in the player's hands and the prompts to show, read now, silently;
    // Status.NotInLibrary from a library older than cv_get_controllers().
    public static ControllersInfo GetControllers() {
        Load();
        CControllers c = new CControllers { size = (uint)sizeof(CControllers) };
        int status;
        try {
            status = Native.cv_get_controllers(&c);
        } catch (EntryPointNotFoundException) {
            throw new CorvaneException(Status.NotInLibrary, "cv_get_controllers");
        }
        Check(status, "cv_get_controllers");
        int listed = Math.Max(0, Math.Min(c.count, ControllersInfo.MaxControllers));
        var pads = new ControllerInfo[listed];
        for (int i = 0; i < listed; ++i) {
            int* pad = c.controllers + 5 * i;
            pads[i] = new ControllerInfo {
                VendorId = pad[0], ProductId = pad[1], Family = (PadFamily)pad[2],
                Bus = (ControllerBus)pad[3], BuiltIn = pad[4] == 1 };
        }
        return new ControllersInfo { Count = c.count, Prompts = (PadFamily)c.prompts, Controllers = pads };
    }

    // Whether the processor lists the flag word `name` (e.g. "sse2"); false before Init().
    // ArgumentException for a name holding a NUL (C would read only the part before it).
    public static bool CpuHasFlag(string name) {
        if (name == null) throw new ArgumentNullException(nameof(name));
        if (name.IndexOf('\0') >= 0) throw new ArgumentException("the flag holds a NUL character", nameof(name));
        Load();
        int length = Encoding.UTF8.GetByteCount(name);
        if (length < 256) {
            byte* word = stackalloc byte[length + 1];
            fixed (char* chars = name) Encoding.UTF8.GetBytes(chars, name.Length, word, length);
            word[length] = 0;
            return Native.cv_cpu_has_flag(word) == 1;
        }
        byte[] bytes = new byte[length + 1];
        Encoding.UTF8.GetBytes(name, 0, name.Length, bytes, 0);
        fixed (byte* word = bytes) return Native.cv_cpu_has_flag(word) == 1;
    }

    delegate UIntPtr SizedText(byte* buffer, UIntPtr size);

    // One call in the common case (the library reads the machine on every call), a second one
    // with the size it asked for when the text was longer.
    static string Text(SizedText function, int first) {
        byte[] buffer = new byte[first];
        for (;;) {
            ulong needed;
            fixed (byte* p = buffer) needed = (ulong)function(p, (UIntPtr)buffer.Length);
            if (needed == 0) return "";
            if (needed <= (ulong)buffer.Length) {
                fixed (byte* p = buffer) return Utf8(p, buffer.Length);
            }
            buffer = new byte[needed];
        }
    }

    static readonly SizedText CpuFlagsText = (buffer, size) => Native.cv_cpu_flags(buffer, size);
    static readonly SizedText ReportText = (buffer, size) => Native.cv_machine_report(buffer, size);

    // The processor's flag words, sorted by their bytes; empty before Init().
    public static string[] CpuFlags() {
        Load();
        string text = Text(CpuFlagsText, 4096);
        return text.Length == 0 ? new string[0] : text.Split(' ');
    }

    // The machine report, a JSON text; "" before Init(); Status.NotInLibrary from a library older
    // than cv_machine_report().
    public static string MachineReport() {
        Load();
        try {
            return Text(ReportText, 1 << 16);
        } catch (EntryPointNotFoundException) {
            throw new CorvaneException(Status.NotInLibrary, "cv_machine_report");
        }
    }

    // The sink the library calls: a static method (IL2CPP) of a delegate that lives as long as
    // this class, whatever sink is installed; the caller's Action is read from a static field.
    static readonly NativeSink Deliver = DeliverText;
    static Action<ConsoleStream, string> sink;
    static readonly object sinkLock = new object();
    [ThreadStatic] static bool inSink;
    static bool clearsOnUnload;

    static void ClearSinkOnUnload(object sender, EventArgs e) {
        lock (sinkLock) {
            if (Volatile.Read(ref sink) == null) return;
            Native.cv_set_console_sink(null, IntPtr.Zero);
            Volatile.Write(ref sink, null);
        }
    }

    [MonoPInvokeCallback(typeof(NativeSink))]
    static void DeliverText(IntPtr context, int stream, byte* text, UIntPtr size) {
        Action<ConsoleStream, string> current = Volatile.Read(ref sink);
        if (current == null) return;
        inSink = true;
        try {
            current((ConsoleStream)stream, Encoding.UTF8.GetString(text, (int)(ulong)size));
        } catch (Exception) {
            // An exception must not unwind into the library: the text is dropped.
        } finally {
            inSink = false;
        }
    }

    // Sends the library's console texts to `sink(stream, text)` instead of the standard output and
    // error; null restores those. The sink runs on the querying thread, possibly several at once.
    // From within a sink the call is ignored, as the library ignores it.
    public static void SetConsoleSink(Action<ConsoleStream, string> newSink) {
        if (inSink) return;
        Load();
        lock (sinkLock) {
            if (!clearsOnUnload) {
                // An unloaded domain's thunk must not stay in the library (a Unity Editor domain
                // reload): the domain takes its sink with it.
                AppDomain.CurrentDomain.DomainUnload += ClearSinkOnUnload;
                clearsOnUnload = true;
            }
            if (newSink == null) {
                Native.cv_set_console_sink(null, IntPtr.Zero);
                Volatile.Write(ref sink, null);
            } else {
                Volatile.Write(ref sink, newSink);
                Native.cv_set_console_sink(Deliver, IntPtr.Zero);
            }
        }
    }
}

// A watch of the dock: tells when the dock signals change, reading them again only when the kernel
// announces a display, power or input device's change (or, where it cannot, every 2 seconds).
// One watch is used by one thread at a time; Dispose() may come from any thread, also during
// another's Check(): it waits for that check to end, and later calls throw ObjectDisposedException.
//
//     using (var watch = DockWatch.Open()) {
//         // in Update():
//         if (watch.Check(out DockSignals dock)) UseLayout(dock.Docked ?? Cv.IsDocked());
//     }
public sealed unsafe class DockWatch : IDisposable {
    IntPtr handle;
    readonly object use = new object();  // a close never runs during a check

    DockWatch(IntPtr handle) { this.handle = handle; }

    // Opens a watch (after Cv.Init()), with one reading made now; Status.NotInLibrary from a
    // library older than the watch.
    public static DockWatch Open() {
        Cv.Load();
        IntPtr handle;
        int status;
        try {
            status = Cv.Native.cv_watch_open(&handle);
        } catch (EntryPointNotFoundException) {
            throw new CorvaneException(Status.NotInLibrary, "cv_watch_open");
        }
        if (status != (int)Status.Ok) throw new CorvaneException((Status)status, "cv_watch_open");
        return new DockWatch(handle);
    }

    // A descriptor that becomes readable when an event came, for a poll loop; -1 when the watch
    // goes by the clock.
    public int Fd {
        get {
            lock (use) {
                if (handle == IntPtr.Zero) throw new ObjectDisposedException(nameof(DockWatch));
                return Cv.Native.cv_watch_fd(handle);
            }
        }
    }

    // Never blocks: the latest signals, and true when this check read a reading that differs from
    // the one before it.
    public bool Check(out DockSignals signals) {
        Cv.CDockSignals c = new Cv.CDockSignals { size = (uint)sizeof(Cv.CDockSignals) };
        int changed = 0;
        int status;
        lock (use) {
            if (handle == IntPtr.Zero) throw new ObjectDisposedException(nameof(DockWatch));
            status = Cv.Native.cv_watch_check(handle, &c, &changed);
        }
        if (status != (int)Status.Ok) throw new CorvaneException((Status)status, "cv_watch_check");
        signals = Cv.Signals(ref c);
        return changed == 1;
    }

    public void Dispose() {
        Close();
        GC.SuppressFinalize(this);
    }

    ~DockWatch() { Close(); }

    void Close() {
        lock (use) {
            if (handle == IntPtr.Zero) return;
            Cv.Native.cv_watch_close(handle);
            handle = IntPtr.Zero;
        }
    }
}

}  // namespace Corvane
