/* Prints the configure string of the installed utility library; read once when the build is
   configured, so the programs can tell when they run against libraries configured otherwise. */
#include <libavutil/avutil.h>
#include <stdio.h>

int main(void)
{
    fputs(avutil_configuration(), stdout);
    return 0;
}
