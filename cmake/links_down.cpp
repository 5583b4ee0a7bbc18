// An empty program that links one floor of src/ whole, with the floors below it
// only: it builds when nothing of the floor calls into a floor above.
int main() { return 0; }
