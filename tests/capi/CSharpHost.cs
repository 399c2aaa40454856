// A C# host of libCorvaneC through P/Invoke, for the tests: the declarations
// a Unity plugin needs, then the lines corvane-c-host prints for each query
// on the command line (cpu, flags, has-flag:NAME, device, os, battery,
// docked, criteria, linux, wine, watch (a dock watch: c.watch.* lines); sink:QUERY sends QUERY's texts to a C# sink
// and prints them after it as c.sink.out= or c.sink.err= lines). Built with mono-mcs, run with mono; finds
// the library by the name a Unity or Godot plugin gives, "CorvaneC": mono
// looks for libCorvaneC.so (here the build's link to libCorvaneC.so.1, through
// LD_LIBRARY_PATH), .NET on Windows for CorvaneC.dll.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class Corvane {
    const string Library = "CorvaneC";

    [StructLayout(LayoutKind.Sequential)]
    public struct Device {
        public uint size;
        public int platform, device, steam_deck_model;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Battery {
        public uint size;
        public int has_battery, is_connected_to_ac, battery_percent;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Cpu {
        public uint size;
        public int physical_cores, logical_cores, flag_count;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 64)] public byte[] vendor_id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 128)] public byte[] model_name;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Os {
        public uint size;
        public int version;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 128)] public byte[] name;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 64)] public byte[] id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 64)] public byte[] version_id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 64)] public byte[] version_codename;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 128)] public byte[] pretty_name;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 64)] public byte[] variant_id;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct DockSignals {
        public uint size;
        public int charging, charging_weight;
        public int external_monitor, external_monitor_weight;
        public int non_native_resolution, non_native_resolution_weight;
        public int keyboard, keyboard_weight;
        public int mouse, mouse_weight;
        public int external_controller, external_controller_weight;
        public int score, threshold;
    }

    // Version 2 of the struct: a watch fills `docked` too. (DockSignals above
    // stays a version-1 caller's struct.)
    [StructLayout(LayoutKind.Sequential)]
    public struct DockSignalsV2 {
        public uint size;
        public int charging, charging_weight;
        public int external_monitor, external_monitor_weight;
        public int non_native_resolution, non_native_resolution_weight;
        public int keyboard, keyboard_weight;
        public int mouse, mouse_weight;
        public int external_controller, external_controller_weight;
        public int score, threshold;
        public int docked;
    }

    [DllImport(Library)] public static extern int cv_init();
    [DllImport(Library)] public static extern IntPtr cv_version();
    [DllImport(Library)] public static extern int cv_is_linux();
    [DllImport(Library)] public static extern int cv_is_wine();
    [DllImport(Library)] public static extern int cv_is_docked();
    [DllImport(Library)] public static extern int cv_get_device(ref Device device);
    [DllImport(Library)] public static extern int cv_get_battery(ref Battery battery);
    [DllImport(Library)] public static extern int cv_get_cpu(ref Cpu cpu);
    [DllImport(Library)] public static extern int cv_get_os(ref Os os);
    [DllImport(Library)] public static extern int cv_get_dock_signals(ref DockSignals signals);
    [DllImport(Library)] public static extern int cv_watch_open(out IntPtr watch);
    [DllImport(Library)] public static extern int cv_watch_fd(IntPtr watch);
    [DllImport(Library)] public static extern int cv_watch_check(IntPtr watch,
                                                                 ref DockSignalsV2 signals,
                                                                 out int changed);
    [DllImport(Library)] public static extern void cv_watch_close(IntPtr watch);
    [DllImport(Library)] public static extern int cv_cpu_has_flag(byte[] flag);
    [DllImport(Library)] public static extern UIntPtr cv_cpu_flags(byte[] buffer, UIntPtr size);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void ConsoleSink(IntPtr context, int stream, IntPtr text, UIntPtr size);
    [DllImport(Library)] public static extern void cv_set_console_sink(ConsoleSink sink, IntPtr context);
}

static class Host {
    static readonly string[] Status = {"CV_OK", "CV_NOT_INITIALISED", "CV_UNAVAILABLE",
                                       "CV_BAD_ARGUMENT", "CV_TRUNCATED"};
    static readonly Stream Out = Console.OpenStandardOutput();

    // Bytes, written at once: the library writes to the same descriptor.
    static void Line(byte[] line) {
        Out.Write(line, 0, line.Length);
        Out.WriteByte((byte)'\n');
        Out.Flush();
    }

    static void Line(string line) { Line(Encoding.ASCII.GetBytes(line)); }

    static bool Filled(int status) { return status == 0 || status == 4; }

    // A NUL-terminated field as corvane-e2e-host prints it, control bytes escaped.
    static void Text(string key, byte[] field) {
        var line = new MemoryStream();
        var prefix = Encoding.ASCII.GetBytes(key + "=");
        line.Write(prefix, 0, prefix.Length);
        foreach (byte b in field) {
            if (b == 0) break;
            string escape = b == '\\' ? "\\\\" : b == '\r' ? "\\r" : b == '\n' ? "\\n"
                          : b == '\t' ? "\\t" : b < 0x20 || b == 0x7f ? string.Format("\\x{0:x2}", b)
                          : null;
            if (escape == null) {
                line.WriteByte(b);
            } else {
                var bytes = Encoding.ASCII.GetBytes(escape);
                line.Write(bytes, 0, bytes.Length);
            }
        }
        Line(line.ToArray());
    }

    static string Name(string[] names, int value) {
        return value >= 0 && value < names.Length && names[value] != null ? names[value]
                                                                          : value.ToString();
    }

    static void Cpu() {
        var cpu = new Corvane.Cpu { size = (uint)Marshal.SizeOf(typeof(Corvane.Cpu)) };
        int status = Corvane.cv_get_cpu(ref cpu);
        if (Filled(status)) {
            Text("cpu.vendor_id", cpu.vendor_id);
            Text("cpu.model_name", cpu.model_name);
            Line("cpu.physical_cores=" + cpu.physical_cores);
            Line("cpu.logical_cores=" + cpu.logical_cores);
            Line("cpu.flag_count=" + cpu.flag_count);
        } else {
            Line("cpu=null");
        }
        Line("c.cpu.status=" + Status[status]);
    }

    static void Flags() {
        var buffer = new byte[1 << 16];
        ulong needed = (ulong)Corvane.cv_cpu_flags(buffer, (UIntPtr)buffer.Length);
        if (needed == 0) {
            Line("cpu=null");
        } else {
            Text("cpu.flags", buffer);
        }
        Line("c.flags.needed=" + needed);
    }

    static void Device() {
        var device = new Corvane.Device { size = (uint)Marshal.SizeOf(typeof(Corvane.Device)) };
        int status = Corvane.cv_get_device(ref device);
        if (Filled(status)) {
            Line("device.platform=" + Name(new[] {"UNKNOWN", "OTHER", "LINUX"}, device.platform));
            Line("device.device=" +
                 Name(new[] {"UNKNOWN", "DESKTOP", "LAPTOP", null, "STEAM_DECK"}, device.device));
            Line("device.steam_deck_model=" +
                 Name(new[] {"NONE", "UNKNOWN", "APU_0405", "APU_0932"}, device.steam_deck_model));
        } else {
            Line("device=null");
        }
        Line("c.device.status=" + Status[status]);
    }

    static void Os() {
        var os = new Corvane.Os { size = (uint)Marshal.SizeOf(typeof(Corvane.Os)) };
        int status = Corvane.cv_get_os(ref os);
        if (Filled(status)) {
            Text("os.name", os.name);
            Line("os.version=" + os.version);
            Text("os.id", os.id);
            Text("os.version_id", os.version_id);
            Text("os.version_codename", os.version_codename);
            Text("os.pretty_name", os.pretty_name);
            Text("os.variant_id", os.variant_id);
        } else {
            Line("os=null");
        }
        Line("c.os.status=" + Status[status]);
    }

    static void Battery() {
        var battery = new Corvane.Battery { size = (uint)Marshal.SizeOf(typeof(Corvane.Battery)) };
        int status = Corvane.cv_get_battery(ref battery);
        if (Filled(status)) {
            Line("battery.has_battery=" + battery.has_battery);
            Line("battery.is_connected_to_ac=" + battery.is_connected_to_ac);
            Line("battery.battery_percent=" + battery.battery_percent);
        } else {
            Line("battery=null");
        }
        Line("c.battery.status=" + Status[status]);
    }

    static void Criteria() {
        var s = new Corvane.DockSignals {
            size = (uint)Marshal.SizeOf(typeof(Corvane.DockSignals))
        };
        int status = Corvane.cv_get_dock_signals(ref s);
        if (Filled(status)) {
            Line("criteria.charging=" + s.charging);
            Line("criteria.external_monitor=" + s.external_monitor);
            Line("criteria.native_resolution=" + (s.non_native_resolution != 0 ? 0 : 1));
            Line("criteria.keyboard=" + s.keyboard);
            Line("criteria.mouse=" + s.mouse);
            Line("criteria.controller=" + s.external_controller);
            Line(string.Format("c.criteria.weights={0} {1} {2} {3} {4} {5}", s.charging_weight,
                               s.external_monitor_weight, s.non_native_resolution_weight,
                               s.keyboard_weight, s.mouse_weight, s.external_controller_weight));
            Line("c.criteria.score=" + s.score);
            Line("c.criteria.threshold=" + s.threshold);
        } else {
            Line("criteria=null");
        }
        Line("c.criteria.status=" + Status[status]);
    }

    // A dock watch opened, checked twice and closed: c.watch.* lines.
    static void Watch() {
        IntPtr watch;
        int status = Corvane.cv_watch_open(out watch);
        Line("c.watch.open=" + Status[status]);
        if (status != 0) return;
        Line("c.watch.fd=" + (Corvane.cv_watch_fd(watch) >= 0 ? "yes" : "no"));
        var s = new Corvane.DockSignalsV2 {
            size = (uint)Marshal.SizeOf(typeof(Corvane.DockSignalsV2))
        };
        for (int i = 0; i < 2; ++i) {
            int changed;
            status = Corvane.cv_watch_check(watch, ref s, out changed);
            Line(string.Format("c.watch.check={0} changed={1} size={2} score={3} docked={4}",
                               Status[status], changed, s.size, s.score, s.docked));
        }
        Corvane.cv_watch_close(watch);
    }

    // The texts a sink took, kept in order; the delegate lives as long as it is set.
    static readonly System.Collections.Generic.List<string> SinkTexts =
        new System.Collections.Generic.List<string>();
    static readonly Corvane.ConsoleSink Collect = (context, stream, text, size) => {
        var bytes = new byte[(int)(ulong)size];
        Marshal.Copy(text, bytes, 0, bytes.Length);
        SinkTexts.Add((stream == 2 ? "c.sink.err=" : "c.sink.out=") +
                      Encoding.UTF8.GetString(bytes).Replace("\n", "\\n"));
    };

    // One query's lines; false for an unknown query.
    static bool Run(string query) {
        if (query.StartsWith("sink:")) {
            // The query's texts go to the C# sink, then are printed after it.
            Corvane.cv_set_console_sink(Collect, IntPtr.Zero);
            bool known = Run(query.Substring(5));
            Corvane.cv_set_console_sink(null, IntPtr.Zero);
            foreach (string text in SinkTexts) Line(text);
            SinkTexts.Clear();
            return known;
        } else if (query.StartsWith("has-flag:")) {
            string name = query.Substring(9);
            byte[] flag = Encoding.UTF8.GetBytes(name + "\0");
            Line("c.has_flag." + name + "=" + Corvane.cv_cpu_has_flag(flag));
        } else if (query == "cpu") {
            Cpu();
        } else if (query == "flags") {
            Flags();
        } else if (query == "device") {
            Device();
        } else if (query == "os") {
            Os();
        } else if (query == "battery") {
            Battery();
        } else if (query == "criteria") {
            Criteria();
        } else if (query == "watch") {
            Watch();
        } else if (query == "docked") {
            Line("docked=" + Corvane.cv_is_docked());
        } else if (query == "linux") {
            Line("linux=" + Corvane.cv_is_linux());
        } else if (query == "wine") {
            Line("wine=" + Corvane.cv_is_wine());
        } else {
            Line("host: unknown query " + query);
            return false;
        }
        return true;
    }

    static int Main(string[] queries) {
        Line("host: before");
        Line("init=" + (Corvane.cv_init() == 0 ? 1 : 0));
        foreach (string query in queries) {
            Line("host: query " + query);
            if (!Run(query)) return 2;
        }
        Line("host: after");
        return 0;
    }
}
