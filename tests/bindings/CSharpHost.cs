// A host of the C# binding (bindings/csharp/Corvane.cs) for the tests: the lines corvane-c-host
// prints, through the binding's public names. Built with mcs -unsafe, run with mono; finds
// libCorvaneC.so through LD_LIBRARY_PATH. tests/bindings/README.md describes the queries.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;
using System.Threading;
using Corvane;

static class Host {
    static readonly Stream Out = Console.OpenStandardOutput();

    // Bytes, written at once: the library writes to the same descriptor.
    static void Line(byte[] line) {
        Out.Write(line, 0, line.Length);
        Out.WriteByte((byte)'\n');
        Out.Flush();
    }

    static void Line(string line) { Line(Encoding.UTF8.GetBytes(line)); }

    static void Text(string key, string value) {
        var line = new MemoryStream();
        var prefix = Encoding.ASCII.GetBytes(key + "=");
        line.Write(prefix, 0, prefix.Length);
        foreach (byte b in Encoding.UTF8.GetBytes(value)) {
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

    static int N(bool flag) { return flag ? 1 : 0; }

    // The line corvane-c-host's CV_TRUNCATED status stands for.
    static void Truncated(string query, bool truncated) {
        if (truncated) Line("c." + query + ".truncated=1");
    }

    static readonly Dictionary<Status, string> CNames = new Dictionary<Status, string> {
        {Status.NotInitialised, "CV_NOT_INITIALISED"}, {Status.Unavailable, "CV_UNAVAILABLE"},
        {Status.BadArgument, "CV_BAD_ARGUMENT"}, {Status.NotInLibrary, "CV_NOT_IN_LIBRARY"}};

    static bool Answer<T>(string query, Func<T> ask, out T value) {
        try {
            value = ask();
            return true;
        } catch (CorvaneException e) {
            Line(query + "=null");
            Line("c." + query + ".status=" + CNames[e.Status]);
            value = default(T);
            return false;
        }
    }

    // The enumerator names of corvane-c-host.
    static string Upper(object value) {
        string name = value.ToString();
        if (name == "SteamDeck") return "STEAM_DECK";
        if (name.StartsWith("Apu")) return "APU_" + name.Substring(3);
        return name.ToUpperInvariant();
    }

    static void Cpu() {
        CpuInfo cpu;
        if (!Answer("cpu", Cv.GetCpu, out cpu)) return;
        Text("cpu.vendor_id", cpu.VendorId);
        Text("cpu.model_name", cpu.ModelName);
        Line("cpu.physical_cores=" + cpu.PhysicalCores);
        Line("cpu.logical_cores=" + cpu.LogicalCores);
        Line("cpu.flag_count=" + cpu.FlagCount);
        Truncated("cpu", cpu.Truncated);
    }

    static void Flags() {
        string[] flags = Cv.CpuFlags();
        if (flags.Length > 0) {
            Text("cpu.flags", string.Join(" ", flags));
        } else {
            Line("cpu=null");
        }
    }

    static void Device() {
        DeviceInfo device;
        if (!Answer("device", Cv.GetDevice, out device)) return;
        Line("device.platform=" + Upper(device.Platform));
        Line("device.device=" + Upper(device.Device));
        Line("device.steam_deck_model=" + Upper(device.SteamDeckModel));
    }

    static void Os() {
        OsInfo os;
        if (!Answer("os", Cv.GetOs, out os)) return;
        Text("os.name", os.Name);
        Line("os.version=" + os.Version);
        Text("os.id", os.Id);
        Text("os.version_id", os.VersionId);
        Text("os.version_codename", os.VersionCodename);
        Text("os.pretty_name", os.PrettyName);
        Text("os.variant_id", os.VariantId);
        Truncated("os", os.Truncated);
    }

    static void Battery() {
        BatteryInfo battery;
        if (!Answer("battery", Cv.GetBattery, out battery)) return;
        Line("battery.has_battery=" + N(battery.HasBattery));
        Line("battery.is_connected_to_ac=" + N(battery.IsConnectedToAc));
        Line("battery.battery_percent=" + battery.BatteryPercent);
    }

    static void Criteria() {
        DockSignals s;
        if (!Answer("criteria", Cv.GetDockSignals, out s)) return;
        Line("criteria.charging=" + N(s.Charging));
        Line("criteria.external_monitor=" + N(s.ExternalMonitor));
        Line("criteria.native_resolution=" + N(!s.NonNativeResolution));
        Line("criteria.keyboard=" + N(s.Keyboard));
        Line("criteria.mouse=" + N(s.Mouse));
        Line("criteria.controller=" + N(s.ExternalController));
        Line("c.criteria.weights=" + s.ChargingWeight + " " + s.ExternalMonitorWeight + " " +
             s.NonNativeResolutionWeight + " " + s.KeyboardWeight + " " + s.MouseWeight + " " +
             s.ExternalControllerWeight);
        Line("c.criteria.score=" + s.Score);
        Line("c.criteria.threshold=" + s.Threshold);
        Line("c.criteria.docked=" + (s.Docked.HasValue ? N(s.Docked.Value).ToString() : "null"));
    }

    static void Hardware() {
        HardwareInfo h;
        if (!Answer("hardware", Cv.GetHardware, out h)) return;
        Line("hardware.form_factor=" + (int)h.FormFactor);
        Line("hardware.known=" + N(h.Known));
        Text("hardware.vendor", h.Vendor);
        Text("hardware.model", h.Model);
        Line("hardware.controller_vendor_id=" + h.ControllerVendorId);
        Line("hardware.controller_product_id=" + h.ControllerProductId);
        Line("hardware.panel_width=" + h.PanelWidth);
        Line("hardware.panel_height=" + h.PanelHeight);
        Line("hardware.panel_orientation=" + (int)h.PanelOrientation);
        Line("hardware.panel_refresh_hz=" + h.PanelRefreshHz);
        Line("hardware.panel_width_mm=" + h.PanelWidthMm);
        Line("hardware.panel_height_mm=" + h.PanelHeightMm);
        Line("hardware.docked=" + N(h.Docked));
        Truncated("hardware", h.Truncated);
    }

    static void Controllers() {
        ControllersInfo c;
        if (!Answer("controllers", Cv.GetControllers, out c)) return;
        Line("controllers.count=" + c.Count);
        Line("controllers.prompts=" + c.Prompts.ToString().ToUpperInvariant());
        foreach (ControllerInfo pad in c.Controllers) {
            Line("controller=" + pad.VendorId.ToString("x4") + ":" + pad.ProductId.ToString("x4") +
                 " " + pad.Family.ToString().ToUpperInvariant() + " " +
                 pad.Bus.ToString().ToUpperInvariant() + (pad.BuiltIn ? " built-in" : ""));
        }
    }

    static string Signals(bool changed, DockSignals s) {
        return "changed=" + N(changed) + " docked=" + N(s.Docked == true) + " score=" + s.Score;
    }

    // The watch over a dock (CORVANE_DOCK_SCRIPT changes the files and sends the events),
    // checked as a game's Update() would, inside `using`.
    static void Watch() {
        DockWatch kept;
        using (var watch = DockWatch.Open()) {
            kept = watch;
            DockSignals s;
            Line("watch.open fd=" + (watch.Fd >= 0 ? "yes" : "no"));
            bool changed = watch.Check(out s);
            Line("watch.idle " + Signals(changed, s));
            var docking = Process.Start(new ProcessStartInfo("/bin/sh",
                Environment.GetEnvironmentVariable("CORVANE_DOCK_SCRIPT")) { UseShellExecute = false });
            docking.WaitForExit();
            Line("watch.docking exit=" + docking.ExitCode);
            var clock = Stopwatch.StartNew();
            changed = watch.Check(out s);
            while (!changed && clock.ElapsedMilliseconds < 10000) {
                Thread.Sleep(50);
                changed = watch.Check(out s);
            }
            Line("watch.docked " + Signals(changed, s));
            changed = watch.Check(out s);
            Line("watch.again " + Signals(changed, s));
        }
        bool closed = false;
        try {
            int ignored = kept.Fd;
        } catch (ObjectDisposedException) {
            closed = true;
        }
        Line("watch.closed=" + N(closed));
    }

    [System.Runtime.InteropServices.DllImport("libc.so.6")]
    static extern int fcntl(int fd, int command);

    // The descriptors open below 4096 (F_GETFD succeeds): mono's own directory listing needs
    // its configuration in /etc, which a made-up machine does not have.
    static int OpenDescriptors() {
        int count = 0;
        for (int fd = 0; fd < 4096; ++fd) {
            if (fcntl(fd, 1) >= 0) ++count;
        }
        return count;
    }

    static void WatchOpen() {
        DockWatch watch;
        if (!Answer("watch", DockWatch.Open, out watch)) return;
        watch.Dispose();
        Line("watch.opened=1");
    }

    static void Report() {
        string report;
        if (Answer("report", Cv.MachineReport, out report)) Line("c.report.json=" + N(report.StartsWith("{")));
    }

    // A thread checks a watch while this one disposes of it: the close waits for the check, and
    // later checks throw ObjectDisposedException.
    static void CloseRace(int times) {
        for (int i = 0; i < times; ++i) {
            var watch = DockWatch.Open();
            var started = new ManualResetEventSlim();
            var thread = new Thread(() => {
                started.Set();
                try {
                    DockSignals s;
                    for (;;) watch.Check(out s);
                } catch (ObjectDisposedException) {
                }
            });
            thread.Start();
            started.Wait();
            watch.Dispose();
            thread.Join();
        }
        Line("close_race=ok");
    }

    static string HasFlagNul() {
        try {
            return N(Cv.CpuHasFlag("sse2\0x")).ToString();
        } catch (ArgumentException) {
            return "error";
        }
    }

    // A sink set in a domain that is then unloaded, as a Unity Editor's domain reload does: the
    // library must not call into the unloaded domain, so the next banner reaches the console.
    static void SinkInADomain() {
        Cv.SetConsoleSink((stream, text) => {});
    }

    static void DomainSink() {
        AppDomain domain = AppDomain.CreateDomain("reloaded");
        domain.DoCallBack(SinkInADomain);
        AppDomain.Unload(domain);
        Line("domain.unloaded=1");
        Line("domain.init=" + N(Cv.Init()));
    }

    static void Churn(int times) {
        int before = OpenDescriptors();
        for (int i = 0; i < times; ++i) {
            using (DockWatch.Open()) {}
        }
        Line("churn open_fds_grew=" + (OpenDescriptors() - before));
    }

    // A sink from a lambda that nothing else holds, and a garbage collection between its
    // installation and the next text.
    static void WithSink(string query) {
        var texts = new List<KeyValuePair<ConsoleStream, string>>();
        Cv.SetConsoleSink((stream, text) => {
            lock (texts) texts.Add(new KeyValuePair<ConsoleStream, string>(stream, text));
        });
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        Run(query);
        Cv.SetConsoleSink(null);
        foreach (var text in texts) {
            Text(text.Key == ConsoleStream.Err ? "c.sink.err" : "c.sink.out", text.Value);
        }
    }

    // A sink that replaces itself: the call is ignored, so it takes both banners.
    static void SinkSelf() {
        int texts = 0;
        Cv.SetConsoleSink((stream, text) => {
            Cv.SetConsoleSink(null);
            ++texts;
        });
        Cv.Init();
        Cv.Init();
        Cv.SetConsoleSink(null);
        Line("c.sink_self=" + texts);
    }

    static bool Run(string query) {
        if (query.StartsWith("has-flag:")) {
            string name = query.Substring(9);
            Line("c.has_flag." + name + "=" + N(Cv.CpuHasFlag(name)));
        } else if (query.StartsWith("close-race:")) {
            CloseRace(int.Parse(query.Substring(11)));
        } else if (query.StartsWith("churn:")) {
            Churn(int.Parse(query.Substring(6)));
        } else if (query.StartsWith("sink:")) {
            WithSink(query.Substring(5));
        } else {
            switch (query) {
                case "cpu": Cpu(); break;
                case "flags": Flags(); break;
                case "device": Device(); break;
                case "os": Os(); break;
                case "battery": Battery(); break;
                case "criteria": Criteria(); break;
                case "hardware": Hardware(); break;
                case "controllers": Controllers(); break;
                case "docked": Line("docked=" + N(Cv.IsDocked())); break;
                case "linux": Line("linux=" + N(Cv.IsLinux())); break;
                case "wine": Line("wine=" + N(Cv.IsWine())); break;
                case "version": Text("c.version", Cv.Version()); break;
                case "report": Report(); break;
                case "watch-open": WatchOpen(); break;
                case "has-flag-nul": Line("c.has_flag_nul=" + HasFlagNul()); break;
                case "init-status": Line("c.init_status=" + Cv.InitStatus); break;
                case "domain-sink": DomainSink(); break;
                case "watch": Watch(); break;
                case "sink-self": SinkSelf(); break;
                default:
                    Line("host: unknown query " + query);
                    return false;
            }
        }
        return true;
    }

    static int Main(string[] args) {
        int first = 0;
        Line("host: before");
        if (args.Length > 0 && args[0] == "--no-init") {
            first = 1;
        } else {
            Line("init=" + N(Cv.Init()));
        }
        for (int i = first; i < args.Length; ++i) {
            Line("host: query " + args[i]);
            if (!Run(args[i])) return 2;
        }
        Line("host: after");
        return 0;
    }
}
