// Writes the seed corpus of the fuzz targets: one valid client message of
// every request, with properties of every value type, and messages near the
// server's size limit, each in a file of its own. Run it again after a
// change to the protocol:
//   build-fuzz/fuzz/make_corpus tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "net/proto/Wire.h"
#include "net/server/ServerSettings.h"

namespace {

namespace pb = zentoro::proto;

// Holds a text, a negative 32-bit integer, a float and a boolean, so one map takes each of these
// through ToWire. The seeds for player properties, room options and room updates share it.
const Net::PropertyMap EVERY_TYPE{
    {"Gametype", std::string("TicTacToe")}, {"Round", std::int32_t{-3}}, {"Bet", 2.5f}, {"Rematch", true}};

// Shared by the create_room and enter_room seeds. The lobby property names a key of EVERY_TYPE, so
// a rename there has to be made here too.
void Options(pb::RoomOptions* options) {
  options->set_visible(true);
  options->set_open(true);
  options->set_max_players(2);
  options->set_player_ttl_ms(60000);
  Net::Wire::ToWire(EVERY_TYPE, options->mutable_properties());
  options->add_lobby_properties("Gametype");
}

// A message just under the server's message limit: a room whose properties
// carry long texts.
void NearTheLimit(pb::ClientMessage& m) {
  const Net::ServerLimits limits;
  pb::CreateRoom* create = m.mutable_create_room();
  create->set_name("big");
  // The size is measured again on each pass because every text makes the message longer. The 32
  // bytes leave room for the key and the encoding around the text. With a text limit of 1000 and a
  // message limit of 10000, for example, texts are added while the message is below 8968 bytes.
  for (int i = 0; m.ByteSizeLong() + limits.MaxTextBytes + 32 < limits.MaxMessageBytes; ++i) {
    // Each pass hands over a map of one entry and relies on ToWire adding to what the message
    // already holds; if it replaced the entries, the size would stop growing and the loop would
    // not end. The number in the key keeps the entries distinct.
    Net::Wire::ToWire(Net::PropertyMap{{"p" + std::to_string(i), std::string(limits.MaxTextBytes, 'x')}},
                      create->mutable_options()->mutable_properties());
  }
}

// Name is also the file name, so it must be unique or a later seed overwrites an earlier one. Fill
// receives an empty message and sets one request in it.
struct Seed {
  const char* Name;
  std::function<void(pb::ClientMessage&)> Fill;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<Seed> seeds = {
      {"hello", [](auto& m) {
         m.mutable_hello()->set_app_id("zentoro");
         m.mutable_hello()->set_app_version("1.0");
         m.mutable_hello()->set_region("eu");
       }},
      {"set_nickname", [](auto& m) { m.mutable_set_nickname()->set_nickname("Ann \xe7\x95\x8c"); }},
      {"set_player_properties",
       [](auto& m) { Net::Wire::ToWire(EVERY_TYPE, m.mutable_set_player_properties()->mutable_properties()); }},
      {"join_lobby", [](auto& m) { m.mutable_join_lobby(); }},
      {"leave_lobby", [](auto& m) { m.mutable_leave_lobby(); }},
      {"join_random_room", [](auto& m) {
         Net::Wire::ToWire(Net::PropertyMap{{"Gametype", std::string("Bingo")}},
                           m.mutable_join_random_room()->mutable_expected_properties());
         m.mutable_join_random_room()->set_max_players(2);
       }},
      {"create_room", [](auto& m) {
         m.mutable_create_room()->set_name("TicTacToe-1");
         Options(m.mutable_create_room()->mutable_options());
       }},
      {"join_room", [](auto& m) { m.mutable_join_room()->set_name("TicTacToe-1"); }},
      {"rejoin_room", [](auto& m) {
         m.mutable_rejoin_room()->set_name("TicTacToe-1");
         m.mutable_rejoin_room()->set_token("0123456789abcdef0123456789abcdef");
         m.mutable_rejoin_room()->set_since(12);
       }},
      {"enter_room", [](auto& m) {
         m.mutable_enter_room()->set_name("Bingo-7");
         Options(m.mutable_enter_room()->mutable_options());
       }},
      {"leave_room", [](auto& m) { m.mutable_leave_room()->set_become_inactive(true); }},
      {"update_room", [](auto& m) {
         pb::UpdateRoom* update = m.mutable_update_room();
         update->set_open(false);
         update->set_visible(false);
         update->set_player_ttl_ms(30000);
         Net::Wire::ToWire(EVERY_TYPE, update->mutable_properties());
       }},
      {"send_event_int", [](auto& m) {
         m.mutable_send_event()->set_code(10);
         m.mutable_send_event()->mutable_payload()->set_int_value(7);
       }},
      {"send_event_float", [](auto& m) {
         m.mutable_send_event()->set_code(4);
         m.mutable_send_event()->mutable_payload()->set_float_value(41.5f);
         // The other event seeds leave the receivers unset, so this is the one that puts the field
         // on the wire.
         m.mutable_send_event()->set_receivers(pb::RECEIVERS_ALL);
       }},
      {"send_event_bool", [](auto& m) {
         m.mutable_send_event()->set_code(12);
         m.mutable_send_event()->mutable_payload()->set_bool_value(true);
       }},
      {"send_event_text", [](auto& m) {
         m.mutable_send_event()->set_code(199);
         m.mutable_send_event()->mutable_payload()->set_text_value("4-1-7");
       }},
      {"send_event_wide_code", [](auto& m) {
         // This is 4294967306, whose low 32 bits are 10, the code of send_event_int. A reader that
         // narrows the code to 32 bits would take the two for the same event.
         m.mutable_send_event()->set_code((std::uint64_t{1} << 32) + 10);
         m.mutable_send_event()->mutable_payload()->set_int_value(1);
       }},
      {"create_room_near_the_limit", NearTheLimit},
  };
  std::filesystem::path folder = argv[1];
  // Creates missing parent folders too and accepts a folder that exists. Files already in it stay,
  // so a renamed seed leaves its old file behind.
  std::filesystem::create_directories(folder);
  for (const Seed& seed : seeds) {
    pb::ClientMessage message;
    seed.Fill(message);
    // Binary mode keeps newline bytes in the message from being translated on platforms that do
    // so. The stream is a temporary, so the file is flushed and closed at the end of this
    // statement.
    std::ofstream(folder / seed.Name, std::ios::binary) << message.SerializeAsString();
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
  return 0;
}
