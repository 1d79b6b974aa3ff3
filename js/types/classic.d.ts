// window.tanwick as the classic script tanwick.js defines it: the raw bridge and every
// namespace of the page API. For pages in TypeScript that use the script rather than the
// package's modules: add "tanwick/types/classic" to the compiler's "types".
import type * as api from './index';

/** An answer callback of the raw bridge; a multi-part answer gives its parts as arguments. */
type RawCallback = (...parts: unknown[]) => void;

/** The raw bridge: calls `action` of `service` with `args`, as the native side receives them. */
interface RawExec {
  (success: RawCallback | null | undefined, fail: RawCallback | null | undefined, service: string, action: string,
   args?: unknown[]): void;
  /** The same call as a promise: the OK answer, or the error answer as the plug-in sent it. */
  promise(service: string, action: string, args?: unknown[]): Promise<unknown>;
}

type TanwickGlobal = typeof api & {
  exec: RawExec;
  define(name: string, factory: (require: (name: string) => unknown, exports: object, module: { exports: unknown }) => unknown): void;
  require(name: string): unknown;
  fireDocumentEvent(name: string, data?: object | null, bNoDetach?: boolean): void;
  fireWindowEvent(name: string, data?: object | null, bNoDetach?: boolean): void;
  plugins: Record<string, unknown>;
};

declare global {
  interface Window {
    tanwick: TanwickGlobal;
  }
  const tanwick: TanwickGlobal;
}
