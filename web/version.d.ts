/** The program's version, from package.json, set by the build. */
declare const __QRL_VERSION__: string;
