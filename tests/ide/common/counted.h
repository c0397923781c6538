// An object of a class under test that counts its own destruction: the
// teardown tests check that an owner deletes what it owns (an undo stack's
// commands, an animator's animations) by the count.
#pragma once

template <class Base> class Counted : public Base {
  public:
    explicit Counted(int* deleted) : m_deleted(deleted) {}
    ~Counted() override { ++*m_deleted; }

  private:
    int* m_deleted;
};
