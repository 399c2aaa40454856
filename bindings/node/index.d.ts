// CorvaneLib for Node and Electron (index.js): the answers of libCorvaneC as plain objects.

export declare const Status: Readonly<{
  OK: 0; NOT_INITIALISED: 1; UNAVAILABLE: 2; BAD_ARGUMENT: 3; TRUNCATED: 4; NOT_IN_LIBRARY: -1;
}>;
export declare const Platform: Readonly<{ UNKNOWN: 0; OTHER: 1; LINUX: 2 }>;
export declare const DeviceKind: Readonly<{ UNKNOWN: 0; DESKTOP: 1; LAPTOP: 2; STEAM_DECK: 4 }>;
export declare const SteamDeckModel: Readonly<{ NONE: 0; UNKNOWN: 1; APU_0405: 2; APU_0932: 3 }>;
export declare const FormFactor: Readonly<{ UNKNOWN: 0; DESKTOP: 1; LAPTOP: 2; HANDHELD: 3; CONSOLE: 4 }>;
export declare const PanelOrientation: Readonly<{
  NONE: -1; NORMAL: 0; BOTTOM_UP: 1; LEFT_UP: 2; RIGHT_UP: 3;
}>;
export declare const ConsoleStream: Readonly<{ OUT: 1; ERR: 2 }>;
export declare const PadFamily: Readonly<{
  NONE: 0; GENERIC: 1; XBOX: 2; PLAYSTATION: 3; NINTENDO: 4; STEAM: 5;
}>;
export declare const ControllerBus: Readonly<{ OTHER: 0; USB: 1; BLUETOOTH: 2 }>;
export declare const MAX_CONTROLLERS: 8;

// Each enumeration's values as a type: `device.device === DeviceKind.STEAM_DECK` is checked, and a
// value this binding does not know still fits `number` where it is compared.
export type Status = (typeof Status)[keyof typeof Status];
export type Platform = (typeof Platform)[keyof typeof Platform];
export type DeviceKind = (typeof DeviceKind)[keyof typeof DeviceKind];
export type SteamDeckModel = (typeof SteamDeckModel)[keyof typeof SteamDeckModel];
export type FormFactor = (typeof FormFactor)[keyof typeof FormFactor];
export type PanelOrientation = (typeof PanelOrientation)[keyof typeof PanelOrientation];
export type ConsoleStream = (typeof ConsoleStream)[keyof typeof ConsoleStream];
export type PadFamily = (typeof PadFamily)[keyof typeof PadFamily];
export type ControllerBus = (typeof ControllerBus)[keyof typeof ControllerBus];

/** A query without an answer; `code` is the C status's name, e.g. "CV_NOT_INITIALISED". */
export declare class CorvaneError extends Error {
  readonly code: string;
  readonly status: Status;
  readonly function: string;
}

export interface Device {
  platform: Platform;
  device: DeviceKind;
  steamDeckModel: SteamDeckModel;
}

export interface Battery {
  hasBattery: boolean;
  isConnectedToAc: boolean;
  batteryPercent: number;
}

export interface Cpu {
  physicalCores: number;
  logicalCores: number;
  flagCount: number;
  vendorId: string;
  modelName: string;
  /** A text was cut to fit its field (CV_TRUNCATED). */
  truncated: boolean;
}

export interface OsRelease {
  version: number;
  name: string;
  id: string;
  versionId: string;
  versionCodename: string;
  prettyName: string;
  variantId: string;
  /** A text was cut to fit its field (CV_TRUNCATED). */
  truncated: boolean;
}

export interface DockSignals {
  charging: boolean;
  chargingWeight: number;
  externalMonitor: boolean;
  externalMonitorWeight: number;
  nonNativeResolution: boolean;
  nonNativeResolutionWeight: number;
  keyboard: boolean;
  keyboardWeight: number;
  mouse: boolean;
  mouseWeight: number;
  externalController: boolean;
  externalControllerWeight: number;
  score: number;
  threshold: number;
  /** null from a library whose dock signals are of their first version, which does not fill it. */
  docked: boolean | null;
}

export interface Hardware {
  formFactor: FormFactor;
  known: boolean;
  vendor: string;
  model: string;
  controllerVendorId: number;
  controllerProductId: number;
  panelWidth: number;
  panelHeight: number;
  panelOrientation: PanelOrientation;
  panelRefreshHz: number;
  panelWidthMm: number;
  panelHeightMm: number;
  docked: boolean;
  /** A firmware name was cut to fit its field (CV_TRUNCATED). */
  truncated: boolean;
}

/** One physical game controller (no name: a Bluetooth name can carry its owner's). */
export interface Controller {
  vendorId: number;
  productId: number;
  /** Whose button labels it carries. */
  family: PadFamily;
  bus: ControllerBus;
  /** The machine's own controller. */
  builtIn: boolean;
}

export interface Controllers {
  /** Physical game controllers seen; the first MAX_CONTROLLERS are listed. */
  count: number;
  /** The last external controller's family, else the built-in one's, else NONE. */
  prompts: PadFamily;
  controllers: Controller[];
}

export declare function init(): void;
export declare function version(): string;
export declare function isLinux(): boolean;
export declare function isWine(): boolean;
export declare function isDocked(): boolean;
export declare function device(): Device;
export declare function battery(): Battery;
export declare function cpu(): Cpu;
/** Throws a TypeError for a name holding a NUL. */
export declare function cpuHasFlag(name: string): boolean;
export declare function cpuFlags(): string[];
export declare function osRelease(): OsRelease;
export declare function dockSignals(): DockSignals;
/** Throws CorvaneError with code "CV_NOT_IN_LIBRARY" from a library older than cv_get_hardware. */
export declare function hardware(): Hardware;
/** Throws CorvaneError with code "CV_NOT_IN_LIBRARY" from a library older than cv_get_controllers. */
export declare function controllers(): Controllers;
/** Throws CorvaneError with code "CV_NOT_IN_LIBRARY" from a library older than cv_machine_report. */
export declare function machineReport(): string;
/** Main thread only: in a worker it throws an Error with code "CV_SINK_FROM_WORKER". */
export declare function setConsoleSink(sink: ((stream: ConsoleStream, text: string) => void) | null): void;

export declare class DockWatch {
  /** Not for callers: DockWatch.open() makes watches. */
  private constructor();
  /** Throws CorvaneError with code "CV_NOT_IN_LIBRARY" from a library older than the watch. */
  static open(): DockWatch;
  /** Readable when an event came; -1 when the watch goes by the clock. */
  readonly fd: number;
  readonly closed: boolean;
  check(): { changed: boolean; signals: DockSignals };
  close(): void;
}
