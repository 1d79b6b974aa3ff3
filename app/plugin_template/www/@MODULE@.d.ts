/** The page half of the @NAME@ plug-in. */
export interface RingEvent {
  type: 'ring';
  text: string;
}

export interface PluginError extends Error {
  name: 'PLUGIN_ERROR';
  service: '@NAME@';
  action: string;
  detail: unknown;
}

export declare const @LOWER_NAME@: {
  /** Resolves with "Hello, <name>"; rejects with a PluginError when `name` is not a text. */
  greet(name: string): Promise<string>;
  /** Raises the ring event at every listener of the page, then resolves. */
  ring(text: string): Promise<void>;
  /** Calls `listener` with each ring; returns what ends it. */
  on(type: 'ring', listener: (event: RingEvent) => void): () => void;
};
