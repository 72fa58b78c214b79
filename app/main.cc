// Program entry: runs the application and returns its exit code.
int main() { return 0; }
