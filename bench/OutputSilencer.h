#pragma once

// While it lives, file descriptors 1 and 2 point at /dev/null, so that the
// notices a query prints ("Getting cpu info") cost a write but fill no
// terminal. What the benchmark's reporter had buffered is flushed first.
class OutputSilencer {
public:
    OutputSilencer();
    ~OutputSilencer();
    OutputSilencer(const OutputSilencer&) = delete;
    OutputSilencer& operator=(const OutputSilencer&) = delete;

private:
    int saved_out_ = -1;
    int saved_err_ = -1;
};
