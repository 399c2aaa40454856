const corvane = require('corvane');

corvane.init(); // prints "Corvane V2.1.2 ready"
const device = corvane.device();
console.log('device:', device.device === corvane.DeviceKind.STEAM_DECK ? 'Steam Deck' : device.device, 'docked:', corvane.isDocked());
const cpu = corvane.cpu();
console.log('cpu:', cpu.modelName, cpu.physicalCores, 'cores, sse2:', corvane.cpuHasFlag('sse2'));
const battery = corvane.battery();
console.log('battery:', battery.batteryPercent, '% on AC:', battery.isConnectedToAc);
console.log('os:', corvane.osRelease().prettyName);
