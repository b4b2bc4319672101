// Entry point; replaced by the full option parsing and frontend set-up.
int main() { return 0; }
