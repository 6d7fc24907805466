// tvuflash's entry point on Linux and macOS: the arguments are the system's bytes as given.
int TvuflashMain(int argc, char** argv);

int main(int argc, char** argv) { return TvuflashMain(argc, argv); }
