/** The page half of the secrets plug-in: this application's secrets on the desktop keyring. */
export interface SecretsError extends Error {
  name: 'SECRETS_ERROR';
  service: 'Secrets';
  action: 'store' | 'read' | 'remove';
  /** What the native side answered: the keyring's reason, or what the call lacked. */
  detail: unknown;
}

export declare const secrets: {
  /** Keeps `secret` under `key`, replacing what was there. */
  store(key: string, secret: string): Promise<void>;
  /** The secret under `key`, or null when there is none. */
  read(key: string): Promise<string | null>;
  /** Removes the secret under `key`; resolves with whether there was one. */
  remove(key: string): Promise<boolean>;
};
