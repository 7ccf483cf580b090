/* Keeps every shared library loaded until the process ends, for the window and picture tests. Mesa's driver
   and ALSA's plugins are unloaded at exit while their globals still point at memory they allocated, which the
   leak checker then takes for lost; kept loaded, those pointers are seen, and only real leaks are reported. */
int dlclose(void* handle);

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
