// Set at build time from the project's CMakeLists.txt.
declare const __APP_VERSION__: string;
