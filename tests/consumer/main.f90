! Links the installed library through the installed Fortran module and computes one spectral
! ordinate, as main.c does.
program consumer
  use, intrinsic :: iso_c_binding, only: c_double, c_int32_t
  use structnum
  implicit none
  real(c_double) :: record(3) = [0.0_c_double, 1.0_c_double, 0.0_c_double], sa(1) = -1.0_c_double
  call INITRS(1_c_int32_t, 1_c_int32_t, 4_c_int32_t, 1_c_int32_t)
  call SPECFR(record, [1.0_c_double], [0.05_c_double], sa, 3_c_int32_t, 1_c_int32_t, 1_c_int32_t, &
              1_c_int32_t, 0.01_c_double)
  write (*, '(a, g0)') 'consumer_fortran: Sa = ', sa(1)
  if (.not. sa(1) > 0.0_c_double) stop 1
end program consumer
