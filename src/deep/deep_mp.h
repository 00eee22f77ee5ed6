// MPFR numbers that free themselves.
#pragma once

#include <mpfr.h>

class Mp {
  public:
    explicit Mp(mpfr_prec_t prec) { mpfr_init2(v_, prec); }
    Mp(const Mp &o) {
        mpfr_init2(v_, mpfr_get_prec(o.v_));
        mpfr_set(v_, o.v_, MPFR_RNDN);
    }
    Mp &operator=(const Mp &o) {
        if (this != &o) {
            // mpfr_set_prec throws away the old value and takes the source's precision, so the
            // copy below is exact. On self-assignment it would wipe the number, hence the test
            // above.
            mpfr_set_prec(v_, mpfr_get_prec(o.v_));
            mpfr_set(v_, o.v_, MPFR_RNDN);
        }
        return *this;
    }
    ~Mp() { mpfr_clear(v_); }
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }

  private:
    mpfr_t v_;
};
