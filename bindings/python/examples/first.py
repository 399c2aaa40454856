import corvane

corvane.init()                                   # prints "Corvane V2.1.2 ready"
device = corvane.device()
print("device:", device.device.name, device.steam_deck_model.name, "docked:", corvane.is_docked())
cpu = corvane.cpu()
print("cpu:", cpu.model_name, cpu.physical_cores, "cores, sse2:", corvane.cpu_has_flag("sse2"))
battery = corvane.battery()
print("battery:", battery.battery_percent, "% on AC:", battery.is_connected_to_ac)
print("os:", corvane.os_release().pretty_name)
