// CorvaneC.dll called as an MSVC-built game calls it: corvane-msvc-caller
// (clang for the MSVC target, lld-link, CorvaneC.lib, no C runtime) run
// under wine64 on the made-up machines must get the Linux C host's answers,
// and its console sink the same texts in the same order.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

void PrintTo(const Machine& machine, std::ostream* out);

namespace {

const std::string LINUX_C_HOST = C_HOST_PATH;

// The enumerator names the Linux host prints, as the numbers of corvane.h.
const std::map<std::string, std::string> NUMBERS = {
    {"UNKNOWN", "0"},  {"OTHER", "1"},      {"LINUX", "2"},       {"DESKTOP", "1"},
    {"LAPTOP", "2"},   {"STEAM_DECK", "4"}, {"NONE", "0"},        {"APU_0405", "2"},
    {"APU_0932", "3"}, {"CV_OK", "0"},      {"CV_TRUNCATED", "4"}};

struct Answers {
    std::map<std::string, std::string> values;
    std::vector<std::string> out_texts;  // console texts, without their line breaks
};

bool has_prefix(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

Answers linux_answers(const MountNamespace::Result& result) {
    Answers answers;
    for (const std::string& line : lines_of(result.out)) {
        const std::size_t equals = line.find('=');
        if (has_prefix(line, "host: ")) continue;
        if (equals == std::string::npos) {
            answers.out_texts.push_back(line);
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (has_prefix(key, "c.") && key.size() > 9 && key.substr(key.size() - 7) == ".status") {
            key = key.substr(2);  // c.cpu.status -> cpu.status
        }
        if (key == "c.criteria.score") key = "criteria.score";
        if (key == "c.has_flag.sse2") key = "cpu.has_flag.sse2";
        auto number = NUMBERS.find(value);
        if ((has_prefix(key, "device.") || has_prefix(key, "c.") ||
             key.find(".status") != std::string::npos) &&
            number != NUMBERS.end()) {
            value = number->second;
        }
        answers.values[key] = value;
    }
    return answers;
}

Answers caller_answers(const MountNamespace::Result& result, std::vector<std::string>& err_texts) {
    Answers answers;
    for (const std::string& line : lines_of(result.out)) {
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "sink.out") {
            answers.out_texts.push_back(value);
        } else if (key == "sink.err") {
            err_texts.push_back(value);
        } else {
            answers.values[key] = value;
        }
    }
    return answers;
}

class MsvcCallerUnderWine : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }
    Wine* wine_ = nullptr;
    TempDir tmp_;
};

TEST_P(MsvcCallerUnderWine, GetsTheLinuxAnswers) {
    MountNamespace machine(wine_->with_wine_files(fixtures_of(GetParam(), tmp_)));
    // The caller's calls, in its order (its Wine query prints nothing).
    const MountNamespace::Result on_linux =
        machine.run({LINUX_C_HOST, "version", "linux", "device", "battery", "cpu", "has-flag:sse2",
                     "os", "criteria", "docked"},
                    30000);
    ASSERT_EQ(on_linux.exit_code, 0) << on_linux.out << on_linux.err;
    const MountNamespace::Result called =
        wine_->run(machine, {wine_->windows_file("bin/corvane-msvc-caller.exe")});
    ASSERT_EQ(called.setup_error, "");
    ASSERT_EQ(called.exit_code, 0) << called.out << called.err;

    const Answers expected = linux_answers(on_linux);
    std::vector<std::string> err_texts;
    const Answers got = caller_answers(called, err_texts);
    EXPECT_EQ(got.values.at("init"), "0");
    EXPECT_EQ(got.values.at("wine"), "1");
    for (const char* key : {"version",
                            "linux",
                            "device.status",
                            "device.platform",
                            "device.device",
                            "device.steam_deck_model",
                            "battery.status",
                            "battery.has_battery",
                            "battery.is_connected_to_ac",
                            "battery.battery_percent",
                            "cpu.status",
                            "cpu.vendor_id",
                            "cpu.model_name",
                            "cpu.physical_cores",
                            "cpu.logical_cores",
                            "cpu.has_flag.sse2",
                            "os.status",
                            "os.pretty_name",
                            "os.variant_id",
                            "os.version",
                            "criteria.status",
                            "criteria.score",
                            "docked"}) {
        const std::string name = std::string(key) == "version" ? "c.version" : key;
        ASSERT_EQ(expected.values.count(name), 1u) << name << "\n" << on_linux.out;
        ASSERT_EQ(got.values.count(key), 1u) << key << "\n" << called.out;
        EXPECT_EQ(got.values.at(key), expected.values.at(name)) << key;
    }
    // The watch: by the clock (no descriptor), its first reading the same.
    EXPECT_EQ(got.values.at("watch.open.status"), "0");
    EXPECT_EQ(got.values.at("watch.fd"), "-1");
    EXPECT_EQ(got.values.at("watch.check.status"), "0");
    EXPECT_EQ(got.values.at("watch.docked"), expected.values.at("docked"));
    EXPECT_EQ(got.values.at("watch.score"), expected.values.at("criteria.score"));
    EXPECT_EQ(got.out_texts, expected.out_texts);
    EXPECT_EQ(err_texts, lines_of(on_linux.err));
}

INSTANTIATE_TEST_SUITE_P(Machines, MsvcCallerUnderWine,
                         testing::Values(machines::DOCKED_DECK, machines::HANDHELD_DECK,
                                         machines::LAPTOP, machines::DESKTOP,
                                         machines::STEAMOS_DESKTOP),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
