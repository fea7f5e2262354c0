#include "NodeProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace NodesBench {

NodeProcess::NodeProcess(const std::vector<std::string>& flags, const std::string& cpus, const std::string& logFile) {
  std::vector<std::string> args = {"taskset", "-c", cpus, ZENTORO_SERVER_PATH};
  args.insert(args.end(), flags.begin(), flags.end());
  pid = fork();
  if (pid == 0) {
    int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDERR_FILENO);
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDIN_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execvp("taskset", argv.data());
    _exit(127);
  }
  static const std::regex LISTENING("listening on 127\\.0\\.0\\.1:([0-9]+)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    std::smatch match;
    if (std::regex_search(log, match, LISTENING)) {
      port = static_cast<std::uint16_t>(std::stoi(match[1]));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

NodeProcess::~NodeProcess() {
  if (pid > 0) {
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

void Pin(pid_t pid, int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(pid, sizeof(set), &set) != 0) {
    std::perror("sched_setaffinity");
  }
}

}  // namespace NodesBench
