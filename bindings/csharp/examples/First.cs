using System;
using Corvane;

static class First {
    static int Main() {
        if (!Cv.Init()) return 1;                   // prints "Corvane V2.1.2 ready"
        DeviceInfo device = Cv.GetDevice();
        Console.WriteLine("device: " + device.Device + " " + device.SteamDeckModel + " docked: " + Cv.IsDocked());
        CpuInfo cpu = Cv.GetCpu();
        Console.WriteLine("cpu: " + cpu.ModelName + " " + cpu.PhysicalCores + " cores, sse2: " + Cv.CpuHasFlag("sse2"));
        BatteryInfo battery = Cv.GetBattery();
        Console.WriteLine("battery: " + battery.BatteryPercent + "% on AC: " + battery.IsConnectedToAc);
        Console.WriteLine("os: " + Cv.GetOs().PrettyName);
        return 0;
    }
}
