// The framework's C interface: properties, events, profiles, the factory and compositions.
#include "vorn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Shared by the whole file, so a test sets it to 0 before counting.
int destroyed = 0;
void count_destroy(void*)
{
    ++destroyed;
}

// Walks one property set through typed values, parsing, attached data and reference counting. The
// later counts build on the earlier steps, so their order matters.
TEST(VornProperties, ValuesDataAndReferences)
{
    vorn_properties p = vorn_properties_new();
    vorn_properties_set(p, "name", "value");
    vorn_properties_set_int(p, "count", 42);
    vorn_properties_set_double(p, "ratio", 0.25);
    EXPECT_STREQ(vorn_properties_get(p, "name"), "value");
    EXPECT_EQ(vorn_properties_get_int(p, "count"), 42);
    EXPECT_DOUBLE_EQ(vorn_properties_get_double(p, "ratio"), 0.25);
    EXPECT_EQ(vorn_properties_get(p, "absent"), nullptr);
    EXPECT_EQ(vorn_properties_get_int(p, "absent"), 0);
    EXPECT_EQ(vorn_properties_get_int(nullptr, "count"), 0);
    EXPECT_EQ(vorn_properties_get_data(nullptr, "x", nullptr), nullptr);
    EXPECT_EQ(vorn_properties_parse(p, "speed=2.5"), 0);
    EXPECT_DOUBLE_EQ(vorn_properties_get_double(p, "speed"), 2.5);
    // Text without an equals sign is refused and must leave the set unchanged.
    EXPECT_NE(vorn_properties_parse(p, "no pair"), 0);
    // The four are name, count, ratio and speed; looking up "absent" and the refused text added
    // nothing.
    EXPECT_EQ(vorn_properties_count(p), 4);
    EXPECT_STREQ(vorn_properties_get_name(p, 0), "name");
    // Index 1 is count, the second name set, and its integer reads back as text.
    EXPECT_STREQ(vorn_properties_get_value(p, 1), "42");

    destroyed = 0;
    int token = 0;
    vorn_properties_set_data(p, "data", &token, 0, count_destroy, nullptr);
    EXPECT_EQ(vorn_properties_get_data(p, "data", nullptr), &token);
    // Replacing the value runs the destructor given with the old one. The new value has none, so
    // "data" adds nothing more to the count.
    vorn_properties_set_data(p, "data", &destroyed, 0, nullptr, nullptr);
    EXPECT_EQ(destroyed, 1) << "replaced data is destroyed";

    vorn_properties copy = vorn_properties_new();
    vorn_properties_inherit(copy, p);
    EXPECT_STREQ(vorn_properties_get(copy, "name"), "value");
    vorn_properties_close(copy);

    vorn_properties_set_data(p, "owned", &token, 0, count_destroy, nullptr);
    // The new count of 2 means two closes are needed. Only the second destroys "owned", taking
    // destroyed from 1 to 2.
    EXPECT_EQ(vorn_properties_inc_ref(p), 2);
    vorn_properties_close(p);
    EXPECT_EQ(destroyed, 1) << "still referenced";
    vorn_properties_close(p);
    EXPECT_EQ(destroyed, 2);
    vorn_properties_close(nullptr);
}

// Checks the YAML with a separate parser, so an error shared by a writer and reader of the same
// library could not hide. It needs /usr/bin/python3 with its yaml module; without them the output
// is empty and the comparison fails.
TEST(VornProperties, YamlReadsBackWithAnOutsideReader)
{
    vorn_properties p = vorn_properties_new();
    vorn_properties_set(p, "title", "a: colon, \"quotes\" and # hash");
    vorn_properties_set_int(p, "width", 1920);
    vorn_properties_set(p, "empty", "");
    // Names that count up from 0 are expected to come out as a YAML list, not as a mapping.
    vorn_properties tags = vorn_properties_new();
    vorn_properties_set(tags, "0", "Audio");
    vorn_properties_set(tags, "1", "Hidden");
    // The destructor hands tags over to p, so closing p releases it and it is not closed here.
    vorn_properties_set_data(p, "tags", tags, 0, vorn_properties_close_data, nullptr);
    char* yaml = vorn_properties_serialise_yaml(p);
    std::string path =
        std::filesystem::temp_directory_path() / ("vorn_yaml_" + std::to_string(getpid()));
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Python opens it.
    std::ofstream(path) << yaml;
    // The serialised text belongs to the caller and is released with free.
    std::free(yaml);
    // Sorted keys make the printed order independent of the order in the YAML.
    std::string command = "/usr/bin/python3 -c 'import json,sys,yaml; "
                          "print(json.dumps(yaml.safe_load(open(sys.argv[1])), "
                          "sort_keys=True))' " +
                          path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[1024] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    std::filesystem::remove(path);
    // An unquoted 1920 shows that the width was read as a number. The final newline comes from
    // Python's print.
    EXPECT_EQ(std::string(buffer, n), "{\"empty\": \"\", \"tags\": [\"Audio\", \"Hidden\"], "
                                      "\"title\": \"a: colon, \\\"quotes\\\" and # hash\", "
                                      "\"width\": 1920}\n");
    vorn_properties_close(p);
}

// What the listener last heard. The -1 differs from the 0 that an event without a value gives, so
// an untouched record can be told apart.
struct Heard
{
    int calls = 0;
    int value = -1;
    vorn_properties source = nullptr;
};

// The owner pointer is the one given to vorn_events_listen(), so the Heard must outlive the
// listening.
void listener(vorn_properties source, void* owner, vorn_event_data data)
{
    auto* heard = static_cast<Heard*>(owner);
    ++heard->calls;
    heard->value = vorn_event_data_to_int(data);
    heard->source = source;
}

TEST(VornEvents, ListenersHearTheirEventOnly)
{
    vorn_properties p = vorn_properties_new();
    Heard heard;
    vorn_events_listen(p, &heard, "jack-seek", listener);
    // Another event on the same source must not reach the listener.
    vorn_events_fire(p, "jack-stop", vorn_event_data_none());
    EXPECT_EQ(heard.calls, 0);
    vorn_events_fire(p, "jack-seek", vorn_event_data_from_int(125));
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.value, 125);
    EXPECT_EQ(heard.source, p);
    // Firing on a null source only has to return; nothing is listening there.
    vorn_events_fire(nullptr, "jack-seek", vorn_event_data_none());
    EXPECT_EQ(vorn_event_data_to_int(vorn_event_data_none()), 0);
    vorn_properties_close(p);
}

// Covers the ways to get a profile: the default, the environment variable, a file path, a clone
// and the built-in list. The variable is cleared first, so the caller's environment cannot change
// the default.
TEST(VornProfiles, NamesEnvironmentFilesAndCopies)
{
    unsetenv("VORN_PROFILE");
    vorn_profile p = vorn_profile_init(nullptr);
    EXPECT_EQ(p->width, 720);
    EXPECT_EQ(p->height, 576);
    vorn_profile q = vorn_profile_clone(p);
    // Changing the clone must leave the original at 720.
    q->width = 100;
    EXPECT_EQ(p->width, 720);
    vorn_profile_close(q);
    vorn_profile_close(p);

    setenv("VORN_PROFILE", "hd_1080p_2997", 1);
    p = vorn_profile_init(nullptr);
    EXPECT_EQ(p->height, 1080);
    // 30000/1001 is about 29.97 frames per second, kept as an exact fraction.
    EXPECT_EQ(p->frame_rate_num, 30000);
    EXPECT_EQ(p->frame_rate_den, 1001);
    vorn_profile_close(p);
    // Cleared again because the environment is shared with the tests that follow in this process.
    unsetenv("VORN_PROFILE");

    std::string path =
        std::filesystem::temp_directory_path() / ("vorn_profile_" + std::to_string(getpid()));
    std::ofstream(path) << "width=400\nheight=300\nframe_rate_num=50\nframe_rate_den=1\n";
    p = vorn_profile_init(path.c_str());
    // The profile was read in full by the init call, so the file can go before the checks.
    std::filesystem::remove(path);
    EXPECT_EQ(p->width, 400);
    EXPECT_DOUBLE_EQ(vorn_profile_fps(p), 50);
    vorn_profile_close(p);

    vorn_properties list = vorn_profile_list();
    // The entry belongs to the list, so only the list is closed.
    auto* hd = static_cast<vorn_properties>(vorn_properties_get_data(list, "hd_720p_25", nullptr));
    EXPECT_EQ(vorn_properties_get_int(hd, "width"), 1280);
    vorn_properties_close(list);
}

// Unknown names must give null for filters, consumers, producers and metadata alike, so callers
// can tell that a service is not there.
TEST(VornFactory, MissingServicesAnswerNone)
{
    vorn_repository repository = vorn_factory_init(nullptr);
    ASSERT_NE(repository, nullptr);
    vorn_profile profile = vorn_profile_init("qvga_25");
    EXPECT_EQ(vorn_factory_filter(profile, "jackrack", nullptr), nullptr);
    EXPECT_EQ(vorn_factory_consumer(profile, "qglsl", nullptr), nullptr);
    EXPECT_EQ(vorn_factory_producer(profile, "nosuch", "x"), nullptr);
    EXPECT_EQ(vorn_repository_metadata(repository, vorn_service_filter_type, "nosuch"), nullptr);
    vorn_properties meta = vorn_repository_metadata(repository, vorn_service_filter_type, "qtcrop");
    // Tags are a nested property set stored as data, with their positions "0", "1" and so on as
    // names.
    auto* tags = static_cast<vorn_properties>(vorn_properties_get_data(meta, "tags", nullptr));
    EXPECT_STREQ(vorn_properties_get(tags, "1"), "Hidden");
    // With no service name the factory picks its default consumer, here sdl2.
    vorn_consumer consumer = vorn_factory_consumer(profile, nullptr, nullptr);
    EXPECT_STREQ(vorn_properties_get(consumer, "vorn_service"), "sdl2");
    vorn_consumer_close(consumer);
    vorn_profile_close(profile);
    vorn_factory_close();
}

// Builds a timeline from command-line style words, then checks clip starts, seeking and in and out
// points against it.
TEST(VornComposition, ClipsTransportAndInOut)
{
    vorn_factory_init(nullptr);
    vorn_profile profile = vorn_profile_init("qvga_25");
    // Out points are inclusive, so out=9 makes 10 frames and out=19 makes 20. The null ends the
    // list.
    const char* words[] = {"colour:red", "out=9", "colour:blue",  "out=19", "-blank", "5",
                           "-group",     "x=1",   "colour:green", "out=4",  nullptr};
    vorn_producer producer = vorn_factory_producer(profile, "kiln", words);
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(vorn_producer_get_length(producer), 10 + 20 + 5 + 5);
    auto* multitrack =
        static_cast<vorn_multitrack>(vorn_properties_get_data(producer, "multitrack", nullptr));
    ASSERT_NE(multitrack, nullptr);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_start, 0), 0);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_start, 1), 10);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_start, 2), 30);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_start, 3), 35);
    // An index past the last clip gives the start of the last one, here 35.
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_start, 9), 35);
    vorn_producer_seek(producer, 12);
    EXPECT_EQ(vorn_producer_position(producer), 12);
    // Frame 12 lies in the blue clip, frames 10 to 29, so offset 0 gives 10, offset 1 the blank at
    // 30 and offset -1 the red clip at 0.
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_current, 0), 10);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_current, 1), 30);
    EXPECT_EQ(vorn_multitrack_clip(multitrack, vorn_whence_relative_current, -1), 0);
    auto* group =
        static_cast<vorn_properties>(vorn_properties_get_data(producer, "group", nullptr));
    EXPECT_EQ(vorn_properties_get_int(group, "x"), 1);
    auto* first =
        static_cast<vorn_producer>(vorn_properties_get_data(producer, "first_producer", nullptr));
    EXPECT_STREQ(vorn_properties_get(first, "resource"), "red");

    vorn_producer_set_in_and_out(producer, 5, 14);
    // Both points count: 14 - 5 + 1 is 10 frames, so the last position is 9.
    EXPECT_EQ(vorn_producer_get_playtime(producer), 10);
    vorn_producer_seek(producer, 50);
    EXPECT_EQ(vorn_producer_position(producer), 9) << "seeks stay inside the play time";
    vorn_producer_set_speed(producer, 20);
    // A speed of 20 reads back as 10, though Producer::set_speed() itself stores what it is given.
    EXPECT_EQ(vorn_producer_get_speed(producer), 10);
    EXPECT_DOUBLE_EQ(vorn_producer_get_fps(producer), 25);
    vorn_producer_close(producer);
    vorn_profile_close(profile);
    vorn_factory_close();
}

} // namespace
