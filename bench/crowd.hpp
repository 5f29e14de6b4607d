#pragma once
/// Idle processes on the machine while a benchmark times something: a crowd
/// started by the `idle_crowd` program and ended with it.

#include <string>

#include "child_process/child.hpp"

namespace bench {

/// `count` sleeping processes, there from construction (which waits until
/// all of them are) to destruction (which kills and reaps them). Stops the
/// benchmark when they cannot be made.
class IdleCrowd {
 public:
  IdleCrowd(const std::string& program, long count);
  ~IdleCrowd();
  IdleCrowd(const IdleCrowd&) = delete;
  IdleCrowd& operator=(const IdleCrowd&) = delete;

 private:
  child_process::Child crowd_;
};

}  // namespace bench
