/*
 * Runs a Lua script by sending its digest first, and sends the full source only when the store
 * answers that it does not hold the script. Both attempts share one command layout and differ only
 * in the verb and the script field. The caller's handler sees the final answer, not the miss in
 * between.
 */
#include "net/cluster/StoreScript.h"

#include <openssl/evp.h>

#include <memory>

namespace Net::Cluster {

namespace {

// The store names a script by the SHA-1 of its source, in lower-case hex.
std::string Sha1Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 0xf];
  }
  return out;
}

std::vector<std::string> Command(const char* verb, const std::string& script, const std::vector<std::string>& keys,
                                 const std::vector<std::string>& args) {
  // The key count tells the store where keys end and arguments begin: two keys and one argument
  // give verb, script, "2", key, key, argument.
  std::vector<std::string> command = {verb, script, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

// `this->source` is the member, already filled; the parameter of the same name has been moved from
// by then.
StoreScript::StoreScript(std::string source) : source(std::move(source)), digest(Sha1Hex(this->source)) {}

void StoreScript::Run(StoreLink& link, std::vector<std::string> keys, std::vector<std::string> args,
                      StoreLink::ReplyHandler done) const {
  // Must be built before the next statement moves both lists into `parts`, which keeps them for a
  // second attempt.
  std::vector<std::string> bySha = Command("EVALSHA", digest, keys, args);
  auto parts = std::make_shared<std::pair<std::vector<std::string>, std::vector<std::string>>>(std::move(keys),
                                                                                              std::move(args));
  link.Send(std::move(bySha), [&link, this, parts, done = std::move(done)](StoreReply reply) mutable {
    // Matches only at the start of the error text. EVAL also makes the store keep the script, so
    // later runs succeed by digest; its own answer goes straight to `done`, so there is no third
    // attempt.
    if (reply.Type == StoreReply::Kind::Error && reply.Text.rfind("NOSCRIPT", 0) == 0) {
      link.Send(Command("EVAL", source, parts->first, parts->second), std::move(done));
      return;
    }
    done(std::move(reply));
  });
}

}  // namespace Net::Cluster
