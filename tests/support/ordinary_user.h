#pragma once
// Root may read and write anywhere: a test run by root takes the ids of the user "nobody" to see
// what an ordinary user of the program meets.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QtGlobal>
#include <vector>

struct UserIds {
  uid_t uid;
  gid_t gid;
};

inline UserIds OrdinaryUserIds() {
  if (getuid() != 0) return {getuid(), getgid()};
  const passwd* nobody = getpwnam("nobody");
  return nobody ? UserIds{nobody->pw_uid, nobody->pw_gid} : UserIds{65534, 65534};
}

// The ordinary user's ids for its lifetime, when the test runs as root; root's again afterwards.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (getuid() != 0) return;
    const int count = getgroups(0, nullptr);
    groups_.resize(count > 0 ? count : 0);
    if (getgroups(static_cast<int>(groups_.size()), groups_.data()) != static_cast<int>(groups_.size()))
      qFatal("cannot read root's groups");
    const UserIds ids = OrdinaryUserIds();
    root_ = true;
    if (setgroups(0, nullptr) != 0 || setresgid(ids.gid, ids.gid, 0) != 0 || setresuid(ids.uid, ids.uid, 0) != 0)
      qFatal("cannot take the ids of an ordinary user");
  }
  ~AsOrdinaryUser() {
    if (!root_) return;
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0 || setgroups(groups_.size(), groups_.data()) != 0)
      qFatal("cannot take root's ids back");
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool root_ = false;
  std::vector<gid_t> groups_;
};
