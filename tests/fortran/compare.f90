! Compares two files that the Fortran host (host.F90) wrote, line by line: the same labels in the
! same order, and the same bits for every value. Each value that differs is printed with both bit
! patterns, both decimal values and, for doubles, the distance in units in the last place (the
! number of doubles between them, counted through zero when the signs differ).
!
!     compare REFERENCE OTHER
!
! Exit status 0 when every value has the same bits, 1 when some differ, 2 when the files do not
! hold the same values (a missing, extra or renamed line) or cannot be read.
program compare
  use, intrinsic :: iso_fortran_env, only: int64, iostat_end
  implicit none
  character(len=512) :: referencePath, otherPath, a, b
  integer :: ua, ub, sa, sb, line = 0, nDiffer = 0
  integer(int64) :: ulps, maxUlps = 0
  character(len=128) :: labelA, labelB, kindA, kindB, bitsA, bitsB, valueA, valueB

  if (command_argument_count() /= 2) then
    write (*, '(a)') 'usage: compare REFERENCE OTHER'
    stop 2, quiet=.true.
  end if
  call get_command_argument(1, referencePath)
  call get_command_argument(2, otherPath)
  open (newunit=ua, file=trim(referencePath), status='old', action='read', iostat=sa)
  open (newunit=ub, file=trim(otherPath), status='old', action='read', iostat=sb)
  if (sa /= 0 .or. sb /= 0) then
    write (*, '(a)') 'compare: cannot open ' // trim(referencePath) // ' or ' // trim(otherPath)
    stop 2, quiet=.true.
  end if

  do
    read (ua, '(a)', iostat=sa) a
    read (ub, '(a)', iostat=sb) b
    if (sa == iostat_end .and. sb == iostat_end) exit
    line = line + 1
    if (sa /= 0 .or. sb /= 0) then
      write (*, '(a, i0, a)') 'compare: the files end at different lines (line ', line, ')'
      stop 2, quiet=.true.
    end if
    call fields(a, labelA, kindA, bitsA, valueA)
    call fields(b, labelB, kindB, bitsB, valueB)
    if (labelA /= labelB .or. kindA /= kindB) then
      write (*, '(a, i0, a)') 'compare: line ', line, ' holds different values: ' // &
        trim(labelA) // ' and ' // trim(labelB)
      stop 2, quiet=.true.
    end if
    if (bitsA == bitsB) cycle
    nDiffer = nDiffer + 1
    if (kindA == 'd') then
      ulps = distance(parseHex(bitsA), parseHex(bitsB))
      maxUlps = max(maxUlps, ulps)
      write (*, '(2x, a, ": ", a, " (", a, ") against ", a, " (", a, "), ", i0, " ulp")') &
        trim(labelA), trim(bitsA), trim(valueA), trim(bitsB), trim(valueB), ulps
    else
      write (*, '(2x, a, ": ", a, " (", a, ") against ", a, " (", a, ")")') trim(labelA), &
        trim(bitsA), trim(valueA), trim(bitsB), trim(valueB)
    end if
  end do

  if (nDiffer == 0) then
    write (*, '(a, i0, a)') 'all ', line, ' values have the same bits'
  else
    write (*, '(i0, a, i0, a, i0, a)') nDiffer, ' of ', line, &
      ' values differ, the doubles by up to ', maxUlps, ' ulp'
    stop 1, quiet=.true.
  end if

contains

  ! A line "label kind bits value", split at blanks.
  subroutine fields(text, label, kind, bits, value)
    character(len=*), intent(in) :: text
    character(len=*), intent(out) :: label, kind, bits, value
    integer :: start, k
    character(len=128) :: parts(4)
    parts = ''
    start = 1
    do k = 1, 4
      do while (start <= len_trim(text))
        if (text(start:start) /= ' ') exit
        start = start + 1
      end do
      if (start > len_trim(text)) exit
      if (k == 4) then
        parts(k) = text(start:len_trim(text))
      else
        parts(k) = text(start:start + scan(text(start:) // ' ', ' ') - 2)
        start = start + len_trim(parts(k))
      end if
    end do
    label = parts(1)
    kind = parts(2)
    bits = parts(3)
    value = parts(4)
  end subroutine fields

  integer(int64) function parseHex(text)
    character(len=*), intent(in) :: text
    integer :: k
    parseHex = 0
    do k = 1, len_trim(text)
      parseHex = ior(ishft(parseHex, 4), int(index('0123456789ABCDEF', text(k:k)) - 1, int64))
    end do
  end function parseHex

  ! Units in the last place between two doubles given by their bits: the difference of their
  ! magnitudes' bit patterns when the signs agree, their sum (through zero) when they differ.
  integer(int64) function distance(x, y)
    integer(int64), intent(in) :: x, y
    integer(int64), parameter :: kMagnitude = huge(0_int64)
    if ((x < 0) .eqv. (y < 0)) then
      distance = abs(iand(x, kMagnitude) - iand(y, kMagnitude))
    else
      distance = iand(x, kMagnitude) + iand(y, kMagnitude)
    end if
  end function distance

end program compare
