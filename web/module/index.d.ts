// Types of the web module (docs/web.md).

export interface HalvaneRecord {
  file: string;
  line: number;
  message: string;
}

export class HalvaneError extends Error {
  name: 'HalvaneError';
  records: HalvaneRecord[];
  line?: number;
  column?: number;
}

export type Bytes = Uint8Array | ArrayBuffer | ArrayBufferView;

export interface ToTextOptions {
  sort?: boolean;
  separator?: string | number;
  exactFloats?: boolean;
  ucs?: Bytes | null;
  ucsName?: string;
  ucsThreshold?: number;
}

export interface ToJsonOptions {
  sort?: boolean;
}

export interface ToRbfOptions {
  cache?: boolean;
  layout?: 'normal' | 'canonical';
}

export interface TextToRbfOptions extends ToRbfOptions {
  exactFloats?: boolean;
}

export interface Halvane {
  readonly version: string;
  rbfToText(rbf: Bytes, opts?: ToTextOptions): string;
  rbfToTextBytes(rbf: Bytes, opts?: ToTextOptions): Uint8Array;
  rbfToJson(rbf: Bytes, opts?: ToJsonOptions): string;
  textToRbf(text: string | Bytes, opts?: TextToRbfOptions): Uint8Array;
  jsonToRbf(json: string | Bytes, opts?: ToRbfOptions): Uint8Array;
  heapInUse(): number;
}

export default function createHalvane(): Promise<Halvane>;
